// Turns a sequence of frames' scenes into a recording: each is encoded against
// the frame written before and queued for the writer thread. Every KEY_INTERVAL frames,
// and after frames were lost, a key frame starts a new self-contained block.
// When the queue is full the frame is dropped: the first drop of a gap logs a
// line, and the next frame that gets through is a key frame that carries the
// number of frames lost, so the gap is marked in the file. It also carries
// the floor marks of the frames lost (so the trails drawn meanwhile are
// not) and whose drawings they erased, but none of their drawing calls:
// those were of frames long gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/recorded_frame.h"
#include "record/recording_writer.h"

constexpr int KEY_INTERVAL = 1000;
constexpr size_t RECORD_QUEUE = 256; // frames: more than two seconds at 100 frames a second

class frame_recorder {
public:
    // Reproducible: see recording_writer.
    explicit frame_recorder(bool reproducible = false, size_t queue_records = RECORD_QUEUE,
                            int key_interval = KEY_INTERVAL);

    bool open(const char* path, std::string& error);

    // Queues the record of a frame's scene, drawn `time_us` after the
    // recording began; false when it was dropped, or when the recorder is
    // closed.
    bool frame_end(const frame_scene& scene, uint64_t time_us);

    // Writes out what is queued and closes the file (see recording_writer),
    // saying so in one log line; frames offered after it are left out.
    void close(std::chrono::milliseconds deadline = CLOSE_DEADLINE);

    uint32_t frames_dropped() const { return dropped_total.load(std::memory_order_relaxed); }

private:
    recording_writer writer;
    std::string path;
    const int key_interval;
    std::unique_ptr<recorded_frame> last; // what the next frame is encoded against
    // What the frames lost since the last one written leave to the next.
    std::vector<owned_marks> carried;
    std::vector<mark_owner> carried_erases; // whose drawings went meanwhile
    bool carried_repaint = false;
    bool marks_overflow_told = false;
    bool erases_overflow_told = false;

    // A lost frame's erases: what was carried of those owners goes, and the
    // owners are carried for the marks written before the gap.
    void carry_erases(const frame_scene& scene);
    std::vector<uint8_t> record;
    int since_key = 0;
    bool key_next = true;
    uint32_t dropped = 0;       // in the current gap
    // Counted by the frame, read by whoever closes (at exit, another thread).
    std::atomic<uint32_t> dropped_total{0};
    std::atomic<uint32_t> written{0}; // frames handed to the writer
};
