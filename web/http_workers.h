// The threads that serve every open browser connection: a fixed set of them,
// each waiting on an epoll set of its own for the connections it was given,
// at a lower scheduling priority than the frame, so that no crowd of browsers
// takes the field's time. A request is answered as soon as it is read
// (web/http_server.h); the response leaves as fast as the browser takes it,
// and a connection that takes no bytes, or sends none, for HTTP_IDLE_SECONDS
// is closed. The workers also count the open connections against a cap, and
// those of each address against a smaller one (web/address_counts.h): a
// listener (web/http_listener.h) asks for a place before it hands one over.
// A connection from a trusted proxy (web/request_origin.h) is counted by the
// address each of its requests names, when the request comes, so that one
// nginx does not count as one browser.
// A connection turned away is answered with 503 and handed to a worker that
// reads what the browser sent until it closes (for LINGER_GRACE at most),
// since closing a socket with a request unread resets the connection, and a
// browser may then show the reset instead of the answer.
#pragma once

#include "web/address_counts.h"
#include "web/document.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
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
    explicit http_workers(int max_connections, int max_per_address = std::numeric_limits<int>::max());
    ~http_workers();
    http_workers(const http_workers&) = delete;
    http_workers& operator=(const http_workers&) = delete;

    // Starts up to `threads` workers; the number started. The workers run
    // for the life of the process, so a pool is never destroyed.
    int start(int threads);

    // Takes a place for one more connection from `peer` (IPv4, network
    // order; 0 for none), and one of its address's unless it is a trusted
    // proxy; false when all are taken.
    bool admit(uint32_t peer = 0);
    // Serves an admitted socket through `route` until it is closed. Without
    // a running worker the socket is closed at once.
    void adopt(int sock, router route, uint32_t peer = 0);
    // Answers a connection that found no place with 503 and closes it once
    // the browser has closed its end or LINGER_GRACE has passed; says so in
    // the log once a second at most, with the number turned away.
    void turn_away(int sock, uint32_t peer = 0);
    // Waits until some connection has closed or `most` has passed.
    void wait_for_a_close(std::chrono::milliseconds most);

    struct worker;

private:
    friend struct worker;
    // A connection was closed: `admitted` ones give their place back, and
    // their address's place, if they held one.
    void closed(bool admitted, uint32_t counted = 0);
    // A request from a trusted proxy names its origin: the connection's
    // `counted` address becomes it, if that address has room.
    bool count_origin(uint32_t peer, uint32_t& counted, const char* forwarded_for);
    // Says how many were turned away, once a second at most.
    void note_turned_away(uint32_t address);
    worker* least_loaded() const;

    const int max_open;
    std::atomic<int> open{0};
    address_counts per_address;
    std::atomic<int> lingering{0}; // turned away, read until they close
    std::vector<std::unique_ptr<worker>> workers; // fixed once start has returned

    std::mutex close_lock;
    std::condition_variable close_signal;
    unsigned long closes = 0; // under close_lock

    std::mutex away_lock;
    std::chrono::steady_clock::time_point away_logged{}; // under away_lock
    long away_count = 0;                                 // under away_lock
};
