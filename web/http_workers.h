// The threads that serve every open browser connection: a fixed set of them,
// each waiting on an epoll set of its own for the connections it was given,
// at a lower scheduling priority than the frame, so that no crowd of browsers
// takes the field's time. A request is answered as soon as it is read
// (web/http_server.h); the response leaves as fast as the browser takes it,
// and a connection that takes no bytes, or sends none, for HTTP_IDLE_SECONDS
// is closed. The workers also count the open connections against a cap: a
// listener (web/http_listener.h) asks for a place before it hands one over.
// A connection turned away is answered with 503 and handed to a worker that
// reads what the browser sent until it closes (for LINGER_GRACE at most),
// since closing a socket with a request unread resets the connection, and a
// browser may then show the reset instead of the answer.
#pragma once

#include "web/document.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

constexpr int HTTP_THREADS_MAX = 4; // more than the browsers of one field ever keep busy
// The web threads' niceness: a frame that wants its CPU gets about nine
// tenths of it against a busy web thread, and on a machine that others keep
// busy too the browsers still get a tenth of a share, not next to nothing.
constexpr int HTTP_NICENESS = 10;
// How long a connection turned away is read before it is closed, and how many
// may be read at once (each holds a descriptor past the cap); past that
// number one is closed at once after a read of what has arrived.
constexpr std::chrono::milliseconds LINGER_GRACE{1000};
constexpr int LINGERING_MAX = 128;

// Gives the calling thread the web threads' lower priority and `name`.
void become_web_thread(const char* name);

class http_workers {
public:
    explicit http_workers(int max_connections);
    ~http_workers();
    http_workers(const http_workers&) = delete;
    http_workers& operator=(const http_workers&) = delete;

    // Starts up to `threads` workers; the number started. The workers run
    // for the life of the process, so a pool is never destroyed.
    int start(int threads);

    // Takes a place for one more connection; false when all are taken.
    bool admit();
    // Serves an admitted socket through `route` until it is closed. Without
    // a running worker the socket is closed at once.
    void adopt(int sock, router route);
    // Answers a connection that found no place with 503 and closes it once
    // the browser has closed its end or LINGER_GRACE has passed; says so in
    // the log once a second at most, with the number turned away.
    void turn_away(int sock);
    // Waits until some connection has closed or `most` has passed.
    void wait_for_a_close(std::chrono::milliseconds most);

    struct worker;

private:
    friend struct worker;
    // A connection was closed: `admitted` ones give their place back.
    void closed(bool admitted);
    worker* least_loaded() const;

    const int max_open;
    std::atomic<int> open{0};
    std::atomic<int> lingering{0}; // turned away, read until they close
    std::vector<std::unique_ptr<worker>> workers; // fixed once start has returned

    std::mutex close_lock;
    std::condition_variable close_signal;
    unsigned long closes = 0; // under close_lock

    std::mutex away_lock;
    std::chrono::steady_clock::time_point away_logged{}; // under away_lock
    long away_count = 0;                                 // under away_lock
};
