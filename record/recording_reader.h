// Reads a recording frame by frame, of this program's version or an older one
// it still reads (record/frame_codec.h). A file that is not a recording, or of
// a version this program does not read, is refused at open with a message
// that says which. The frames are decoded as they are read: the reader holds the
// state after the last frame, not the whole recording. A file that ends in
// the middle of a frame, or whose tail is damaged, ends at its last whole
// frame; so does one that changes (its size or its time) after it was opened:
// nothing more of it is read, and the state stays that of the last whole frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "record/recorded_frame.h"

class recording_reader {
public:
    recording_reader();
    ~recording_reader();
    recording_reader(const recording_reader&) = delete;
    recording_reader& operator=(const recording_reader&) = delete;

    // False, with the message in `error`, for a file that cannot be read, is
    // not a recording or is of an unknown version.
    bool open(const char* path, std::string& error);

    // The next frame: the whole state after it. Null at the end of the recording.
    const recorded_frame* next();

    // What the next frame will be, without reading it: its time and whether
    // its floor pass repaints. False at the end of the recording.
    bool peek(uint64_t& time_us, bool& repaint);

    // The state after the last frame read (blank before the first).
    const recorded_frame& current() const { return *state; }

    // Back before the first frame; false when the file cannot go back.
    bool rewind();

    // The recording ended in a cut-off or damaged frame rather than cleanly.
    bool cut_off() const { return damaged; }

    // The file changed after it was opened: nothing more is read of it, not
    // even after a rewind.
    bool changed() const { return file_changed; }

private:
    FILE* file = nullptr;
    uint32_t version = 0;
    struct inflater;
    std::unique_ptr<inflater> z;
    std::vector<uint8_t> pending;   // inflated bytes not yet taken as records
    size_t taken = 0;
    bool at_end = false;
    bool damaged = false;
    bool file_changed = false;
    int64_t size_at_open = 0;
    timespec time_at_open{};
    std::unique_ptr<recorded_frame> state;
    std::unique_ptr<recorded_frame> decoding; // the next state, until its record has decoded whole

    // Whether the file's size or time differ from what they were at open.
    bool file_differs();

    bool inflate_more();
    // The next whole record's body, inflating as much as that takes; null at
    // the end of the recording.
    const uint8_t* whole_record(size_t& length, size_t& header);
};
