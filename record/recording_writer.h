// The writer of a recording file: a thread of its own takes the records from
// a bounded queue and compresses them onto the disk, so the frame that hands
// a record over never waits for the disk. A key record starts a new zlib
// stream. After each batch of records the stream is flushed to the file, so
// a program killed meanwhile leaves every record written so far readable.
// A reproducible writer (lockstep) flushes after every FLUSH_RECORDS records
// instead, wherever the batches fall, and a record waits for room in a full
// queue (up to CLOSE_DEADLINE) rather than being dropped: the same records
// make the same file.
// Closing waits for the disk a bounded time: a destination that takes
// nothing (a pipe nobody reads) is given up, so the program can still end.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How long closing waits for what is queued to be written.
constexpr std::chrono::milliseconds CLOSE_DEADLINE{2000};
// The same when the program ends, so that it ends within a second.
constexpr std::chrono::milliseconds EXIT_CLOSE_DEADLINE{600};
// How long opening a FIFO waits for a program that reads it.
constexpr std::chrono::milliseconds READER_WAIT{2000};
constexpr uint64_t FLUSH_RECORDS = 100;

class recording_writer {
public:
    // Room for this many records between the frame and the disk.
    explicit recording_writer(size_t queue_records, bool reproducible = false);
    ~recording_writer();
    recording_writer(const recording_writer&) = delete;
    recording_writer& operator=(const recording_writer&) = delete;

    // Creates (or empties) the file, writes the header and starts the thread.
    // False with the reason in `error` when the file cannot be written, or
    // is a FIFO that no program opened for reading within READER_WAIT.
    bool open(const char* path, std::string& error);

    // Queues one record. Its bytes are taken over: `record` comes back as an
    // empty buffer to fill next. False, and nothing taken, when the queue is
    // full or the writer is closed.
    bool push(std::vector<uint8_t>& record, bool key);

    // Writes out what is queued, ends the stream, closes the file; the thread
    // ends. What the file has not taken by the deadline is left out of it.
    // True for the call that ended the recording, false for any after it.
    bool close(std::chrono::milliseconds deadline = CLOSE_DEADLINE);

    // Closing has begun: nothing more is taken.
    bool closed();

private:
    struct slot {
        std::vector<uint8_t> bytes;
        bool key = false;
    };

    std::vector<slot> queue;
    size_t first = 0, queued = 0;
    bool started = false;
    bool closing = false;
    bool finished = false;  // the thread has done its last write
    std::mutex queue_lock;
    std::condition_variable queue_ready, thread_done, room_ready;
    const bool reproducible;
    std::thread thread;
    std::atomic<bool> abandon{false};  // the thread stops writing at once

    // Writer-thread side: the file and the compressor.
    int fd = -1;
    std::string path;
    bool failed = false;
    uint64_t records_written = 0;
    struct compressor;
    compressor* z = nullptr;

    void run();
    void note_finished();
    void compress(const uint8_t* data, size_t length, int flush);
    void write_out(const uint8_t* data, size_t length);
};
