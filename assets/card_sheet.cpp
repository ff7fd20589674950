// Decoding of the embedded card sheet and cutting of single cards from it.
// The sheet lives in static storage: decoding allocates nothing, and the
// world library carries it without any GL.
#include "assets/card_sheet.h"

#include <array>
#include <cstring>
#include <mutex>

#include "assets/embedded_pictures.h"
#include "core/log.h"

namespace {

// Cards are cut from a static sheet that is unpacked on first use. card_cut asks card_sheet for
// the pixels, which goes through card_sheet_decode to decode_sheet, and that runs rle_decode over
// the embedded stream. The outcome stays in decode_result, so later calls return the same answer
// without decoding again.
constexpr int RUN_FLAG = 128;
constexpr double CELL_PITCH_X = 87.7;
constexpr double CELL_PITCH_Y = 117.5;
constexpr double CELL_LEFT = 15.0;
constexpr double CELL_TOP = 10.0;

std::array<uint8_t, CARD_SHEET_BYTES> sheet;
std::once_flag sheet_decoded; // the display and the web threads both cut cards
int decode_result = 0;

} // namespace

long rle_decode(const uint8_t* stream, std::size_t stream_size,
                int bytes_per_pixel, uint8_t* out, std::size_t out_size)
{
    const std::size_t pixel = bytes_per_pixel >= 4 ? 4 : 3;
    std::size_t in = 0;
    std::size_t done = 0;
    while (done < out_size) {
        if (in >= stream_size)
            return -1;
        const int count = stream[in++];
        const bool run = count > RUN_FLAG;
        const std::size_t n = static_cast<std::size_t>(run ? count - RUN_FLAG : count);
        if (n == 0 || n >= RUN_FLAG)
            return -1;
        // A run stores one pixel whatever its length, a literal packet all n: with 4-byte pixels,
        // count 131 reads 4 bytes and writes 12, count 3 reads 12 and writes 12.
        const std::size_t source = run ? pixel : n * pixel;
        // Comparing against the space left keeps the unsigned subtractions from wrapping, since in
        // and done never pass their limits.
        if (stream_size - in < source || out_size - done < n * pixel)
            return -1;
        if (run) {
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(out + done + i * pixel, stream + in, pixel);
        } else {
            std::memcpy(out + done, stream + in, source);
        }
        in += source;
        done += n * pixel;
    }
    return static_cast<long>(in);
}

namespace {

void decode_sheet()
{
    const std::size_t size = static_cast<std::size_t>(card_sheet_stream_end - card_sheet_stream);
    const long used = rle_decode(card_sheet_stream, size, CARD_SHEET_BPP,
                                 sheet.data(), sheet.size());
    // A full sheet is not enough: stream bytes left over count as a fault too, just like -1.
    if (used != static_cast<long>(size)) {
        log_line("card_sheet_decode(): the embedded card sheet is faulty (%ld of %zu bytes decoded)\n",
                 used, size);
        sheet.fill(0);
        decode_result = -1;
    }
}

} // namespace

int card_sheet_decode()
{
    // Concurrent callers wait here until the decoding has finished, so sheet and decode_result can
    // be read afterwards without a lock.
    std::call_once(sheet_decoded, decode_sheet);
    return decode_result;
}

const uint8_t* card_sheet()
{
    card_sheet_decode();
    return sheet.data();
}

int card_cell_x(int k)
{
    // Truncating after the multiplication keeps rounding errors from adding up: column 12 gives
    // 1052.4 + 15, so 1067, and the cell ends at 1141, inside the 1158 columns.
    return static_cast<int>((k % CARD_COLUMNS) * CELL_PITCH_X + CELL_LEFT);
}

int card_cell_y(int k)
{
    return static_cast<int>((k / CARD_COLUMNS) * CELL_PITCH_Y + CELL_TOP);
}

int card_cut(int k, uint8_t* dest)
{
    if (k < 0 || k >= CARD_CELLS)
        return -1;
    const uint8_t* pixels = card_sheet();
    const int x0 = card_cell_x(k);
    const int y0 = card_cell_y(k);
    const std::size_t row_bytes = std::size_t(CARD_WIDTH) * CARD_SHEET_BPP;
    for (int y = y0 + CARD_HEIGHT - 1; y >= y0; --y) {
        std::memcpy(dest, pixels + (std::size_t(y) * CARD_SHEET_WIDTH + std::size_t(x0)) * CARD_SHEET_BPP,
                    row_bytes);
        dest += row_bytes;
    }
    return 0;
}
