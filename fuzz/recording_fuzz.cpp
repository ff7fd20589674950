// Fuzz target: reading a recording and playing its frames back. For an even
// first byte the rest is what the file inflates to (its records), compressed
// here behind the header, so that the fuzzer works on records rather than on
// zlib; for an odd one the rest is the file's bytes after the header as they
// are. Every frame the reader gives is put into the world and drawn through
// the replay's hooks (the marks restamped), and the reader must end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "record/frame_codec.h"
#include "record/recording_reader.h"
#include "record/replay_frame.h"

namespace {

const draw_ops hooks = {
    .marks = [](int tid, const floor_marks&) {
        if (tid < 0 || tid >= MAX_TURTLE)
            std::abort();
    },
    .scene = nullptr,
    .bullet = nullptr,
    .bullet_stop = nullptr,
    .turtle = [](int tid, sight_targets) {
        if (tid < 0 || tid >= MAX_TURTLE)
            std::abort();
    },
    .explosion = nullptr,
    .turtle_end = nullptr,
    .blast = nullptr,
    .overlays = nullptr,
};

std::vector<uint8_t> file_of(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(RECORDING_HEADER_SIZE);
    recording_header(file.data());
    if (size == 0)
        return file;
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
        replay_world(*f);
        replay_marks(*f, hooks);
        replay_scene(*f, hooks);
    }
    reader.next();
    close(fd);
    return 0;
}
