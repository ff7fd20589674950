// The log queue and its writer thread (see log.h). The queue is a fixed ring
// of line slots; the writer takes the oldest, writes it with the lock
// released and frees its slot afterwards. Standard error is written through
// a descriptor of our own opened with O_NONBLOCK where it is a pipe or a
// terminal (setting the flag on descriptor 2 itself would change it for the
// shell that shares it too), and with MSG_DONTWAIT where it is a socket.
#include "core/log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Room for the longest path with the words around it; a longer line is cut,
// and still ends with its newline, so the next line is never glued to it.
constexpr int LOG_LINE_SIZE = PATH_MAX + 256;
constexpr int QUEUE_LINES = 256;
constexpr int WAIT_FOR_ROOM = -1; // the writer may wait: it is its own thread
constexpr int NO_WAIT = 0;

struct queued_line {
    int len;
    char text[LOG_LINE_SIZE];
};

struct log_queue {
    std::mutex lock;
    std::condition_variable changed;
    std::array<queued_line, QUEUE_LINES> lines;
    int first = 0;
    int count = 0;
    uint64_t dropped = 0;
    bool writing = false;        // the writer is writing the first line
    bool writer_running = false;
    bool no_writer = false;      // lines go out at once: a forked child, or no thread to be had
    int fd = -1;                 // where the lines go (follow_stderr)
    bool fd_is_socket = false;
    dev_t dev = 0;               // what standard error was when fd was opened
    ino_t ino = 0;
};

void lock_for_fork();
void unlock_after_fork();
void reset_in_child();
void flush_at_exit();

// Made before main and never destroyed: the writer thread may run on while
// the process exits. The exit paths flush it; a forked child gets a new one
// (see reset_in_child), also when it forks before the first line.
log_queue* make_queue()
{
    std::atexit(flush_at_exit);
    std::at_quick_exit(flush_at_exit);
    pthread_atfork(lock_for_fork, unlock_after_fork, reset_in_child);
    return new log_queue;
}

log_queue* current_queue = make_queue();

log_queue& queue()
{
    return *current_queue;
}

// Points the output at what standard error is now (it may be pointed
// elsewhere while the program runs, as tests do to capture it). Only the
// writer uses the output, or the caller when there is no writer.
void follow_stderr(log_queue& q)
{
    struct stat st;
    if (fstat(STDERR_FILENO, &st) != 0)
        return;
    if (q.fd >= 0 && st.st_dev == q.dev && st.st_ino == q.ino)
        return;
    if (q.fd > STDERR_FILENO)
        close(q.fd);
    q.dev = st.st_dev;
    q.ino = st.st_ino;
    q.fd = STDERR_FILENO;
    q.fd_is_socket = S_ISSOCK(st.st_mode);
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            q.fd = fd;
    }
}

// Writes the whole text, waiting for room at most `wait_ms` each time
// (-1: as long as it takes). Gives up on a reader that has gone.
void write_whole(const log_queue& q, const char* text, int len, int wait_ms)
{
    while (len > 0) {
        ssize_t n = q.fd_is_socket ? send(q.fd, text, static_cast<size_t>(len), MSG_DONTWAIT | MSG_NOSIGNAL)
                                   : write(q.fd, text, static_cast<size_t>(len));
        if (n > 0) {
            text += n;
            len -= static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return;
        pollfd room = {q.fd, POLLOUT, 0};
        if (poll(&room, 1, wait_ms) <= 0 || !(room.revents & POLLOUT))
            return;
    }
}

bool idle(const log_queue& q)
{
    return q.count == 0 && q.dropped == 0 && !q.writing;
}

void writer_thread()
{
    log_queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    for (;;) {
        q.changed.wait(hold, [&] { return q.count > 0 || q.dropped > 0; });
        q.writing = true;
        if (q.count > 0) {
            // The slot stays taken while it is written, so nobody reuses it.
            const queued_line& line = q.lines[static_cast<std::size_t>(q.first)];
            hold.unlock();
            follow_stderr(q);
            write_whole(q, line.text, line.len, WAIT_FOR_ROOM);
            hold.lock();
            q.first = (q.first + 1) % QUEUE_LINES;
            q.count--;
        } else {
            char note[64];
            int len = std::snprintf(note, sizeof note, "log: %llu lines dropped\n",
                                    static_cast<unsigned long long>(q.dropped));
            q.dropped = 0;
            hold.unlock();
            follow_stderr(q);
            write_whole(q, note, len, WAIT_FOR_ROOM);
            hold.lock();
        }
        q.writing = false;
        if (idle(q))
            q.changed.notify_all(); // log_flush waits for this
    }
}

void flush_at_exit()
{
    log_flush();
}

// A forked child has no writer thread, and the parent's writer may have been
// waiting on the queue's condition, which a child cannot use then. So the
// child starts on a new, empty queue (its parent's lines are the parent's),
// opens its own output on first use and writes its lines at once: a child of
// a process with threads is no place to start one (this program's children
// run another program; the tests' forked servers log a few lines).
void lock_for_fork()
{
    current_queue->lock.lock();
}

void unlock_after_fork()
{
    current_queue->lock.unlock();
}

void reset_in_child()
{
    if (current_queue->fd > STDERR_FILENO)
        close(current_queue->fd);
    current_queue = new log_queue;
    current_queue->no_writer = true;
}

// The length of a line of which `len` bytes were formatted into `text`
// (LOG_LINE_SIZE bytes): one that did not fit is cut to the last byte that
// fits and given back its newline.
int fitted_length(char (&text)[LOG_LINE_SIZE], int len)
{
    if (len < LOG_LINE_SIZE)
        return len;
    text[LOG_LINE_SIZE - 2] = '\n';
    return LOG_LINE_SIZE - 1;
}

// Queues one formatted line (lock held); false when it did not fit.
bool enqueue(log_queue& q, const char* text, int len)
{
    if (!q.writer_running && !q.no_writer) {
        try {
            std::thread(writer_thread).detach();
            q.writer_running = true;
        } catch (const std::system_error&) {
            q.no_writer = true;
        }
    }
    if (!q.writer_running) {
        // The line goes out now or not at all.
        follow_stderr(q);
        write_whole(q, text, len, NO_WAIT);
        return true;
    }
    if (q.count == QUEUE_LINES) {
        q.dropped++;
        return false;
    }
    queued_line& slot = q.lines[static_cast<std::size_t>((q.first + q.count) % QUEUE_LINES)];
    std::copy(text, text + len, slot.text);
    slot.len = len;
    q.count++;
    q.changed.notify_all();
    return true;
}

// Whether a line of the kind `limit` counts goes out now; if it does after
// some were left out, their count is added to it (lock held).
bool passes(log_limit& limit, char (&text)[LOG_LINE_SIZE], int& len)
{
    auto now = std::chrono::steady_clock::now();
    if (now - limit.window_start >= std::chrono::seconds(1)) {
        limit.window_start = now;
        limit.logged = 0;
    }
    if (limit.logged == LOG_LIMIT_PER_SECOND) {
        limit.left_out++;
        return false;
    }
    limit.logged++;
    if (limit.left_out > 0) {
        // "<line> (N more left out)": the count goes before the newline.
        if (text[len - 1] == '\n')
            len--;
        int room = LOG_LINE_SIZE - len;
        int added = std::snprintf(text + len, static_cast<std::size_t>(room), " (%d more left out)\n", limit.left_out);
        len = fitted_length(text, len + added);
        limit.left_out = 0;
    }
    return true;
}

// Formats one line, cut to fit, and queues it (if `limit`, when it passes).
void log_formatted(log_limit* limit, const char* format, va_list args)
{
    char text[LOG_LINE_SIZE];
    int len = std::vsnprintf(text, sizeof text, format, args);
    if (len <= 0)
        return;
    len = fitted_length(text, len);
    log_queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (!limit || passes(*limit, text, len))
        enqueue(q, text, len);
}

} // namespace

void log_line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log_formatted(nullptr, format, args);
    va_end(args);
}

void log_limited(log_limit& limit, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log_formatted(&limit, format, args);
    va_end(args);
}

void log_flush(std::chrono::milliseconds patience)
{
    log_queue& q = queue();
    std::unique_lock<std::mutex> hold(q.lock);
    if (!q.writer_running)
        return;
    q.changed.wait_for(hold, patience, [&] { return idle(q); });
}
