// The recording writer (see recording_writer.h). The queue is a ring of
// buffers that change hands by swapping, so a record's bytes are copied only
// by the compressor. A write that fails (the disk full) is logged once; the
// thread then goes on emptying the queue without writing. The file is written
// without blocking, waiting for room in slices, so that a destination that
// takes nothing can be given up.
#include "record/recording_writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <zlib.h>

#include "core/log.h"
#include "record/frame_codec.h"

namespace {
constexpr size_t OUT_CHUNK = 64 * 1024;
constexpr int LEVEL = 6;
constexpr int ROOM_SLICE_MS = 50; // how often a wait for room looks whether it is given up
} // namespace

struct recording_writer::compressor {
    z_stream stream{};
    bool started = false; // the stream holds data not yet finished
    uint8_t out[OUT_CHUNK];
};

recording_writer::recording_writer(size_t queue_records, bool fixed)
    : queue(queue_records > 0 ? queue_records : 1), reproducible(fixed)
{
}

recording_writer::~recording_writer()
{
    close();
}

bool recording_writer::open(const char* file, std::string& error)
{
    path = file;
    // Without O_NONBLOCK, open() of a FIFO waits for a reader for good. With
    // it the open fails at once while none is there: a reader gets a while to
    // come. The flag stays, since a pipe or a socket may stall; a regular file
    // ignores it.
    const auto give_up = std::chrono::steady_clock::now() + READER_WAIT;
    for (;;) {
        fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() >= give_up)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(ROOM_SLICE_MS));
    }
    if (fd < 0) {
        error = path + ": " + (errno == ENXIO ? "a pipe that nobody reads" : std::strerror(errno));
        return false;
    }
    uint8_t header[RECORDING_HEADER_SIZE];
    recording_header(header);
    write_out(header, sizeof header);
    if (failed) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        fd = -1;
        return false;
    }
    z = new compressor;
    if (deflateInit(&z->stream, LEVEL) != Z_OK) {
        error = path + ": the compressor cannot start";
        delete z;
        z = nullptr;
        ::close(fd);
        fd = -1;
        return false;
    }
    started = true;
    thread = std::thread(&recording_writer::run, this);
    return true;
}

bool recording_writer::closed()
{
    std::lock_guard<std::mutex> hold(queue_lock);
    return closing;
}

bool recording_writer::push(std::vector<uint8_t>& record, bool key)
{
    std::unique_lock<std::mutex> hold(queue_lock);
    if (reproducible)
        room_ready.wait_for(hold, CLOSE_DEADLINE, [this] { return closing || queued < queue.size(); });
    if (closing || !started || queued == queue.size())
        return false;
    slot& s = queue[(first + queued) % queue.size()];
    s.bytes.swap(record);
    s.key = key;
    record.clear();
    queued++;
    queue_ready.notify_one();
    return true;
}

bool recording_writer::close(std::chrono::milliseconds deadline)
{
    bool ending = false;
    {
        std::unique_lock<std::mutex> hold(queue_lock);
        ending = started && !closing;
        closing = true;
        queue_ready.notify_one();
        if (started && !thread_done.wait_for(hold, deadline, [this] { return finished; })) {
            abandon = true;
            log_line("record: %s takes nothing in time; the recording is given up, cut off there\n", path.c_str());
        }
    }
    // Given up, the thread is back from its wait for room within a slice.
    if (thread.joinable())
        thread.join();
    if (z) {
        deflateEnd(&z->stream);
        delete z;
        z = nullptr;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return ending;
}

void recording_writer::run()
{
    std::vector<slot> batch(queue.size());
    for (;;) {
        size_t n = 0;
        bool last = false;
        {
            std::unique_lock<std::mutex> hold(queue_lock);
            queue_ready.wait(hold, [this] { return queued > 0 || closing; });
            for (; queued > 0; queued--, first = (first + 1) % queue.size(), n++) {
                batch[n].bytes.swap(queue[first].bytes);
                batch[n].key = queue[first].key;
            }
            last = closing;
        }
        room_ready.notify_one();
        for (size_t i = 0; i < n; i++) {
            if (batch[i].key && z->started) {
                compress(nullptr, 0, Z_FINISH);
                deflateReset(&z->stream);
                z->started = false;
            }
            compress(batch[i].bytes.data(), batch[i].bytes.size(), Z_NO_FLUSH);
            z->started = true;
            if (reproducible && ++records_written % FLUSH_RECORDS == 0)
                compress(nullptr, 0, Z_SYNC_FLUSH);
        }
        if (last) {
            if (z->started)
                compress(nullptr, 0, Z_FINISH);
            note_finished();
            return;
        }
        if (!reproducible)
            compress(nullptr, 0, Z_SYNC_FLUSH);
    }
}

void recording_writer::note_finished()
{
    std::lock_guard<std::mutex> hold(queue_lock);
    finished = true;
    thread_done.notify_one();
}

void recording_writer::compress(const uint8_t* data, size_t length, int flush)
{
    z_stream& s = z->stream;
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(length);
    do {
        s.next_out = z->out;
        s.avail_out = OUT_CHUNK;
        deflate(&s, flush);
        write_out(z->out, OUT_CHUNK - s.avail_out);
    } while (s.avail_out == 0 || s.avail_in > 0);
}

void recording_writer::write_out(const uint8_t* data, size_t length)
{
    while (length > 0 && !failed) {
        if (abandon) {
            failed = true;
            return;
        }
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room = {fd, POLLOUT, 0};
            poll(&room, 1, ROOM_SLICE_MS);
            continue;
        }
        if (n <= 0) {
            log_line("record: cannot write %s: %s; the recording stops here\n", path.c_str(),
                     n < 0 ? std::strerror(errno) : "nothing written");
            failed = true;
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}
