// Fuzz target: reading a recording and playing its frames back. For an even
// first byte the rest is what the file inflates to (its records), compressed
// here behind the header, so that the fuzzer works on records rather than on
// zlib; for an odd one the rest is the file's bytes after the header as they
// are. The first byte's second bit picks the first version of the format
// instead of this one. Every scene the reader gives must hold only what the
// display can draw (counts and slots in range; the marks' dabs are stamped),
// and the reader must end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "record/frame_codec.h"
#include "record/recording_reader.h"

namespace {

bool slot(int32_t tid)
{
    return tid >= 0 && tid < MAX_TURTLE;
}

void check(const frame_scene& s)
{
    static mark_dabs dabs;
    if (s.turtle_count < 0 || s.turtle_count > MAX_TURTLE || s.wall_count < 0 || s.wall_count > MAX_WALL ||
        s.coin_count < 0 || s.coin_count > MAX_COIN || s.step_count < 0 || s.step_count > MAX_TURTLE ||
        s.marks.size() > MAX_FRAME_MARKS)
        std::abort();
    for (const owned_marks& m : s.marks) {
        if (!slot(m.owner.tid) || m.marks.corner_count < 0 || m.marks.corner_count > MAX_POLYGON_CORNERS)
            std::abort();
        curve_stamp(m.marks, dabs);
    }
    for (int k = 0; k < s.step_count; k++) {
        const scene_step& step = s.steps[k];
        if ((step.parts & step_part::turtle) && !slot(step.tid))
            std::abort();
    }
    for (int32_t c : s.card_order)
        if (c < 0 || c >= MAX_CARD)
            std::abort();
}

std::vector<uint8_t> file_of(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(RECORDING_HEADER_SIZE);
    recording_header(file.data());
    if (size == 0)
        return file;
    if (data[0] & 2)
        file[sizeof RECORDING_MAGIC] = 1; // the first version
    if (data[0] & 1) {
        file.insert(file.end(), data + 1, data + size);
        return file;
    }
    uLongf length = compressBound(static_cast<uLong>(size - 1));
    file.resize(RECORDING_HEADER_SIZE + length);
    if (compress(file.data() + RECORDING_HEADER_SIZE, &length, data + 1, static_cast<uLong>(size - 1)) != Z_OK)
        std::abort();
    file.resize(RECORDING_HEADER_SIZE + length);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file = file_of(data, size);
    const int fd = memfd_create("recording", 0);
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
        std::abort();
    recording_reader reader;
    std::string error;
    if (!reader.open(("/proc/self/fd/" + std::to_string(fd)).c_str(), error))
        std::abort();
    // A record takes two bytes at least: records given here end within that.
    const size_t most = size > 0 && (data[0] & 1) ? SIZE_MAX : size / 2;
    size_t frames = 0;
    uint64_t time_us = 0;
    bool repaint = false;
    for (bool more = reader.peek(time_us, repaint); more; more = reader.peek(time_us, repaint)) {
        const recorded_frame* f = reader.next();
        if (!f)
            break;
        if (++frames > most)
            std::abort();
        check(f->scene);
    }
    reader.next();
    close(fd);
    return 0;
}
