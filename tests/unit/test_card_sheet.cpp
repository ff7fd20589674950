// The card sheet: the packet decoder on small hand-made streams, the embedded
// stream decoding exactly, and cells cut from the right place of the sheet in
// texture row order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "assets/card_sheet.h"
#include "assets/embedded_pictures.h"

namespace {

TEST(RleDecode, RunAndLiteralPackets)
{
    // a run of 3 of one pixel, then a literal of 2 pixels
    const std::vector<uint8_t> stream = {
        0x83, 1, 2, 3, 4,
        0x02, 5, 6, 7, 8, 9, 10, 11, 12,
    };
    std::array<uint8_t, 21> out{};
    out[20] = 0xEE; // one byte past the picture must stay untouched
    ASSERT_EQ(rle_decode(stream.data(), stream.size(), 4, out.data(), 20),
              static_cast<long>(stream.size()));
    const std::array<uint8_t, 21> expected = {
        1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE};
    EXPECT_EQ(out, expected);
}

TEST(RleDecode, StopsWhenTheOutputIsFull)
{
    // the second packet is never read: the output is full after the first
    const std::vector<uint8_t> stream = {0x82, 9, 8, 7, 6, 0x00};
    std::array<uint8_t, 8> out{};
    EXPECT_EQ(rle_decode(stream.data(), stream.size(), 4, out.data(), out.size()), 5);
}

TEST(RleDecode, ThreeBytePixelsBelowFourBytesPerPixel)
{
    const std::vector<uint8_t> stream = {0x82, 1, 2, 3, 0x01, 4, 5, 6};
    std::array<uint8_t, 9> out{};
    ASSERT_EQ(rle_decode(stream.data(), stream.size(), 3, out.data(), out.size()), 8);
    EXPECT_EQ(out, (std::array<uint8_t, 9>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
}

TEST(RleDecode, RefusesMalformedStreams)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"count 0", {0x00, 1, 2, 3, 4}},
        {"count 128", {0x80, 1, 2, 3, 4}},
        {"stream ends before the output is full", {0x81, 1, 2, 3, 4}},
        {"literal cut short", {0x02, 1, 2, 3, 4, 5}},
        {"run pixel cut short", {0x82, 1, 2}},
        {"run past the output", {0x83, 1, 2, 3, 4}},
        {"literal past the output", {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 12> guard{};
        guard.fill(0xEE);
        // out holds 2 pixels; the rest of guard shows any overrun
        EXPECT_EQ(rle_decode(c.stream.data(), c.stream.size(), 4, guard.data(), 8), -1) << c.what;
        EXPECT_EQ(guard[8], 0xEE) << c.what;
    }
}

TEST(CardSheet, EmbeddedStreamDecodesExactly)
{
    const std::size_t size = static_cast<std::size_t>(card_sheet_stream_end - card_sheet_stream);
    std::vector<uint8_t> out(CARD_SHEET_BYTES + 1, 0xEE);
    EXPECT_EQ(rle_decode(card_sheet_stream, size, CARD_SHEET_BPP, out.data(), CARD_SHEET_BYTES),
              static_cast<long>(size));
    EXPECT_EQ(out[CARD_SHEET_BYTES], 0xEE);
    EXPECT_EQ(CARD_SHEET_BYTES, 2779200u);
    EXPECT_EQ(card_sheet_decode(), 0);
    EXPECT_EQ(std::memcmp(card_sheet(), out.data(), CARD_SHEET_BYTES), 0);
}

TEST(CardSheet, CellOrigins)
{
    struct Cell {
        int k, x0, y0;
    };
    const Cell cells[] = {
        {0, 15, 10}, {1, 102, 10}, {12, 1067, 10}, {13, 15, 127},
        {46, 628, 362}, {50, 979, 362}, {52, 15, 480},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(card_cell_x(c.k), c.x0) << "cell " << c.k;
        EXPECT_EQ(card_cell_y(c.k), c.y0) << "cell " << c.k;
    }
    // the last column ends inside the sheet
    EXPECT_LE(card_cell_x(12) + CARD_WIDTH, CARD_SHEET_WIDTH);
    EXPECT_LE(card_cell_y(52) + CARD_HEIGHT, CARD_SHEET_HEIGHT);
}

const uint8_t* sheet_pixel(int x, int y)
{
    return card_sheet() + (std::size_t(y) * CARD_SHEET_WIDTH + std::size_t(x)) * CARD_SHEET_BPP;
}

TEST(CardSheet, CutIsBottomRowFirst)
{
    for (int k : {0, 12, 30, 52}) {
        std::array<uint8_t, CARD_BYTES> card{};
        ASSERT_EQ(card_cut(k, card.data()), 0);
        const int x0 = card_cell_x(k);
        const int y0 = card_cell_y(k);
        for (int row = 0; row < CARD_HEIGHT; ++row) {
            const uint8_t* out = card.data() + std::size_t(row) * CARD_WIDTH * 4;
            ASSERT_EQ(std::memcmp(out, sheet_pixel(x0, y0 + CARD_HEIGHT - 1 - row), CARD_WIDTH * 4), 0)
                << "cell " << k << " output row " << row;
        }
    }
}

TEST(CardSheet, CutRefusesCellsOutsideTheDeck)
{
    std::array<uint8_t, CARD_BYTES> card{};
    card.fill(0xEE);
    EXPECT_EQ(card_cut(-1, card.data()), -1);
    EXPECT_EQ(card_cut(CARD_CELLS, card.data()), -1);
    EXPECT_EQ(card[0], 0xEE);
}

// Every used cell holds a card: opaque in the middle and transparent just
// outside its cell, so a picture drawn off the grid shows here.
TEST(CardSheet, CardsSitOnTheirCells)
{
    for (int k = 0; k < CARD_CELLS; ++k) {
        const int x0 = card_cell_x(k);
        const int y0 = card_cell_y(k);
        EXPECT_EQ(sheet_pixel(x0 + CARD_WIDTH / 2, y0 + CARD_HEIGHT / 2)[3], 255) << "cell " << k;
        EXPECT_EQ(sheet_pixel(x0 + CARD_WIDTH / 2, y0 + 1)[3], 255) << "cell " << k;
        EXPECT_EQ(sheet_pixel(x0 + CARD_WIDTH / 2, y0 + CARD_HEIGHT - 2)[3], 255) << "cell " << k;
        EXPECT_EQ(sheet_pixel(x0 - 1, y0 + CARD_HEIGHT / 2)[3], 0) << "cell " << k;
        EXPECT_EQ(sheet_pixel(x0 + CARD_WIDTH, y0 + CARD_HEIGHT / 2)[3], 0) << "cell " << k;
        EXPECT_EQ(sheet_pixel(x0 + CARD_WIDTH / 2, y0 - 1)[3], 0) << "cell " << k;
        EXPECT_EQ(sheet_pixel(x0 + CARD_WIDTH / 2, y0 + CARD_HEIGHT)[3], 0) << "cell " << k;
    }
    // the unused cells of the jokers' row past the third joker are empty
    EXPECT_EQ(sheet_pixel(card_cell_x(55) + 37, card_cell_y(55) + 52)[3], 0);
}

} // namespace
