// The threads that serve every open browser connection: a fixed set of them,
// each waiting on an epoll set of its own for the connections it was given,
// at a lower scheduling priority than the frame, so that no crowd of browsers
// takes the field's time. A request is answered as soon as it is read
// (web/http_server.h); the response leaves as fast as the browser takes it,
// and a connection that takes no bytes, or sends none, for HTTP_IDLE_SECONDS
// is closed. The workers also count the open connections against a cap: a
// listener (web/http_listener.h) asks for a place before it hands one over.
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
    // Answers a connection that found no place with 503 and closes it; says
    // so in the log once a second at most, with the number turned away.
    void turn_away(int sock);
    // Waits until some connection has closed or `most` has passed.
    void wait_for_a_close(std::chrono::milliseconds most);

    struct worker;

private:
    friend struct worker;
    void closed();

    const int max_open;
    std::atomic<int> open{0};
    std::vector<std::unique_ptr<worker>> workers; // fixed once start has returned

    std::mutex close_lock;
    std::condition_variable close_signal;
    unsigned long closes = 0; // under close_lock

    std::mutex away_lock;
    std::chrono::steady_clock::time_point away_logged{}; // under away_lock
    long away_count = 0;                                 // under away_lock
};
