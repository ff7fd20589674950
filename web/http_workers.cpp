// The worker threads' event loops. Each worker owns its connections: only
// its own thread touches them, and a listener hands a new one over through a
// short queue and an eventfd that wakes the worker. Sockets are watched level
// triggered; what a read brings goes into the connection's request buffer,
// and every whole request there is answered in order, at most
// ANSWERS_PER_TURN in one turn, so that a browser that sends many at once
// waits for the other connections' turns between them. While a response is
// still leaving, the connection is watched for room to write only, and what
// the browser sends meanwhile waits its turn. After its last response a
// connection is shut for writing and read until the browser closes (for
// LINGER_GRACE at most), since closing a socket with bytes unread resets the
// connection and the browser may lose the response. A connection turned
// away (no router) has had its 503 and its end of the stream already: its
// worker only reads and drops what comes, the same way.
#include "web/http_workers.h"

#include "core/fixed_table.h"
#include "core/log.h"
#include "web/http_server.h"
#include "web/request_origin.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>
#include <utility>

namespace {

using clock_type = std::chrono::steady_clock;
constexpr std::chrono::seconds PATIENCE{HTTP_IDLE_SECONDS};
// The idle connections are looked over no more often than this, so that a
// crowd whose times run out one after another does not cost a look each.
constexpr std::chrono::milliseconds LOOK_INTERVAL{50};
constexpr int EVENTS_PER_WAIT = 128;
constexpr int ANSWERS_PER_TURN = 16;

// One browser connection, owned by its worker.
struct http_link {
    int sock = -1;
    router route = nullptr;    // null: turned away, read until it closes
    http_request_buffer in;    // what it sent and has not had answered
    http_output out;
    bool close_after = false;  // the response being sent is the last
    bool writing = false;      // watched for room to write, not for requests
    bool finishing = false;    // had its last response: read until it closes
    bool peer_done = false;    // the browser has closed its end
    bool queued = false;       // in its worker's `ready`: whole requests wait in `in`
    uint32_t peer = 0;         // IPv4, network order
    bool behind_proxy = false; // the peer is a trusted proxy: each request names its origin
    uint32_t counted = 0;      // the address whose place it holds; 0 none
    clock_type::time_point deadline;
    std::size_t index = 0;     // in its worker's links
};

void shut_and_close(int sock)
{
    shutdown(sock, SHUT_RDWR);
    if (close(sock) != 0)
        log_line("error closing client socket\n");
}

// Takes one of `most` places counted by `taken`; false when all are taken.
bool take_place(std::atomic<int>& taken, int most)
{
    int now = taken.load();
    while (now < most)
        if (taken.compare_exchange_weak(now, now + 1))
            return true;
    return false;
}

// Reads and drops one read of what the browser has sent; false once it has
// closed its end (or the connection failed).
bool discard_received(int sock)
{
    char scratch[HTTP_RECEIVE_SIZE];
    ssize_t n = recv(sock, scratch, sizeof scratch, MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

} // namespace

void become_web_thread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), HTTP_NICENESS);
}

struct http_workers::worker {
    explicit worker(http_workers& owner) : pool(owner) {}

    http_workers& pool;
    int epoll_fd = -1;
    int wake_fd = -1;
    std::atomic<int> load{0}; // connections handed to this worker and not yet closed

    std::mutex handed_lock;
    struct handed_socket {
        int sock;
        router route;
        uint32_t peer;
    };
    std::vector<handed_socket> handed; // under handed_lock

    // The worker thread's own.
    std::vector<std::unique_ptr<http_link>> links;
    std::vector<http_link*> ready; // links whose turn ended with whole requests left
    clock_type::time_point next_look = clock_type::time_point::max();

    bool open_wait_set()
    {
        epoll_fd = epoll_create1(EPOLL_CLOEXEC);
        wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.ptr = nullptr;
        if (epoll_fd >= 0 && wake_fd >= 0 && epoll_ctl(epoll_fd, EPOLL_CTL_ADD, wake_fd, &wake) == 0)
            return true;
        if (epoll_fd >= 0)
            close(epoll_fd);
        if (wake_fd >= 0)
            close(wake_fd);
        return false;
    }

    void hand(int sock, router route, uint32_t peer)
    {
        load++;
        {
            std::lock_guard<std::mutex> guard(handed_lock);
            handed.push_back({sock, route, peer});
        }
        uint64_t one = 1;
        ssize_t ignored = write(wake_fd, &one, sizeof one);
        (void)ignored;
    }

    void run()
    {
        become_web_thread("httpd worker");
        fixed_table<epoll_event, EVENTS_PER_WAIT> events;
        for (;;) {
            int n = epoll_wait(epoll_fd, events.data(), EVENTS_PER_WAIT, ready.empty() ? wait_ms() : 0);
            const clock_type::time_point now = clock_type::now();
            for (int i = 0; i < n; i++) {
                if (events[i].data.ptr == nullptr)
                    take_handed(now);
                else
                    serve(*static_cast<http_link*>(events[i].data.ptr), now);
            }
            serve_ready(now);
            if (now >= next_look)
                look_over(now);
        }
    }

    int wait_ms() const
    {
        if (next_look == clock_type::time_point::max())
            return -1;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(next_look - clock_type::now()).count();
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
    }

    void take_handed(clock_type::time_point now)
    {
        uint64_t count;
        ssize_t ignored = read(wake_fd, &count, sizeof count);
        (void)ignored;
        std::vector<handed_socket> taken;
        {
            std::lock_guard<std::mutex> guard(handed_lock);
            taken.swap(handed);
        }
        for (const handed_socket& h : taken)
            add_link(h, now);
    }

    void add_link(const handed_socket& h, clock_type::time_point now)
    {
        // Admitted, it holds its address's place, unless it is a proxy's.
        const bool behind_proxy = h.route && trusted_proxy(h.peer);
        const uint32_t counted = h.route && !behind_proxy ? h.peer : 0;
        try {
            auto link = std::make_unique<http_link>();
            link->sock = h.sock;
            link->route = h.route;
            link->peer = h.peer;
            link->behind_proxy = behind_proxy;
            link->counted = counted;
            link->deadline = h.route ? now + PATIENCE : now + LINGER_GRACE;
            link->index = links.size();
            epoll_event ready{};
            ready.events = EPOLLIN;
            ready.data.ptr = link.get();
            if (epoll_ctl(epoll_fd, EPOLL_CTL_ADD, h.sock, &ready) != 0) {
                forget(h.sock, h.route, counted);
                return;
            }
            next_look = std::min(next_look, link->deadline);
            links.push_back(std::move(link));
        } catch (const std::bad_alloc&) {
            forget(h.sock, h.route, counted);
        }
    }

    // A connection that never got a link: closed, its places given back.
    void forget(int sock, router route, uint32_t counted)
    {
        shut_and_close(sock);
        load--;
        pool.closed(route != nullptr, counted);
    }

    void serve(http_link& link, clock_type::time_point now)
    {
        if (!link.route || link.finishing) {
            if (!discard_received(link.sock))
                drop(link);
            return;
        }
        if (link.writing) {
            if (send_more(link, now))
                answer_waiting(link, now);
            return;
        }
        if (link.in.room() > 0) {
            const ssize_t n = recv(link.sock, link.in.space(), link.in.room(), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return; // woken for nothing: the request is still to come
            if (n < 0) {
                drop(link);
                return;
            }
            if (n == 0)
                link.peer_done = true;
            else
                link.in.received(static_cast<std::size_t>(n));
        }
        answer_waiting(link, now);
    }

    // Answers the whole requests in the link's buffer, in order, as long as
    // their responses leave at once and the turn lasts.
    void answer_waiting(http_link& link, clock_type::time_point now)
    {
        // A proxy's connection holds the place of the origin its last request named.
        const origin_admission admit_origin = [this, &link](const char* forwarded_for) {
            return pool.count_origin(link.peer, link.counted, forwarded_for);
        };
        for (int k = 0; k < ANSWERS_PER_TURN; k++) {
            const http_turn turn = answer_next(link.in, link.route, link.out, link.sock,
                                               link.behind_proxy ? admit_origin : origin_admission());
            if (turn == http_turn::refused || (turn == http_turn::waiting && link.peer_done)) {
                drop(link);
                return;
            }
            if (turn == http_turn::waiting)
                return;
            link.close_after = turn == http_turn::answered_last;
            if (!send_more(link, now))
                return;
        }
        if (!link.queued) {
            link.queued = true;
            ready.push_back(&link);
        }
    }

    void serve_ready(clock_type::time_point now)
    {
        std::vector<http_link*> turn;
        turn.swap(ready);
        for (http_link* link : turn) {
            link->queued = false;
            // Its socket's own turn may have come first, and left a response leaving.
            if (!link->writing && !link->finishing)
                answer_waiting(*link, now);
        }
    }

    // Sends what the socket takes of the response; true when it has all
    // gone and the connection waits for the next request.
    bool send_more(http_link& link, clock_type::time_point now)
    {
        const std::size_t before = link.out.sent;
        if (!send_output(link.sock, link.out)) {
            log_line("error sending data to client\n");
            drop(link);
            return false;
        }
        if (link.out.pending()) {
            // A browser that takes some bytes has the full patience again.
            if (!link.writing || link.out.sent != before)
                link.deadline = now + PATIENCE;
            if (!link.writing)
                watch(link, EPOLLOUT, true);
            return false;
        }
        link.out = http_output();
        if (link.close_after) {
            finish(link, now);
            return false;
        }
        link.deadline = now + PATIENCE; // the idle time counts from the response
        if (link.writing)
            watch(link, EPOLLIN, false);
        return true;
    }

    // After the last response: the browser reads it and closes.
    void finish(http_link& link, clock_type::time_point now)
    {
        if (link.peer_done) {
            drop(link);
            return;
        }
        shutdown(link.sock, SHUT_WR);
        link.finishing = true;
        link.deadline = now + LINGER_GRACE;
        next_look = std::min(next_look, link.deadline);
        watch(link, EPOLLIN, false);
    }

    void watch(http_link& link, uint32_t what, bool writing)
    {
        epoll_event ready{};
        ready.events = what;
        ready.data.ptr = &link;
        link.writing = writing;
        epoll_ctl(epoll_fd, EPOLL_CTL_MOD, link.sock, &ready);
    }

    void drop(http_link& link)
    {
        if (link.queued)
            ready.erase(std::find(ready.begin(), ready.end(), &link));
        // Out of the epoll set before the close: a forked child (a match's
        // bot, for a moment) may hold the socket open, and the set would go
        // on reporting it for the link freed here.
        epoll_ctl(epoll_fd, EPOLL_CTL_DEL, link.sock, nullptr);
        shut_and_close(link.sock);
        const bool admitted = link.route != nullptr;
        const uint32_t counted = link.counted;
        const std::size_t at = link.index;
        std::swap(links[at], links.back());
        links[at]->index = at;
        links.pop_back(); // frees `link`
        load--;
        pool.closed(admitted, counted);
    }

    // Closes the connections whose time is up; a browser that did not take
    // its response is one whose send failed.
    void look_over(clock_type::time_point now)
    {
        clock_type::time_point earliest = clock_type::time_point::max();
        for (std::size_t i = 0; i < links.size();) {
            http_link& link = *links[i];
            if (now < link.deadline) {
                earliest = std::min(earliest, link.deadline);
                i++;
                continue;
            }
            if (link.writing)
                log_line("error sending data to client\n");
            drop(link); // the last link now stands at i
        }
        next_look = earliest == clock_type::time_point::max() ? earliest : std::max(earliest, now + LOOK_INTERVAL);
    }
};

http_workers::http_workers(int max_connections, int max_per_address)
    : max_open(max_connections), per_address(max_per_address)
{
}

http_workers::~http_workers() = default;

int http_workers::start(int threads)
{
    for (int k = 0; k < threads; k++) {
        try {
            auto w = std::make_unique<worker>(*this);
            if (!w->open_wait_set()) {
                log_line("httpd(): cannot start a connection thread\n");
                continue;
            }
            std::thread(&worker::run, w.get()).detach();
            workers.push_back(std::move(w));
        } catch (const std::exception&) { // no thread (system_error) or no memory for one (bad_alloc)
            log_line("httpd(): cannot start a connection thread\n");
        }
    }
    return static_cast<int>(workers.size());
}

bool http_workers::admit(uint32_t peer)
{
    if (!take_place(open, max_open))
        return false;
    if (trusted_proxy(peer) || per_address.take(peer))
        return true;
    open--;
    return false;
}

bool http_workers::count_origin(uint32_t peer, uint32_t& counted, const char* forwarded_for)
{
    const uint32_t origin = request_origin(peer, forwarded_for);
    if (origin == counted)
        return true;
    per_address.give(counted);
    counted = per_address.take(origin) ? origin : 0;
    if (counted != origin)
        note_turned_away(origin);
    return counted == origin;
}

http_workers::worker* http_workers::least_loaded() const
{
    auto least = std::min_element(workers.begin(), workers.end(),
                                  [](const auto& a, const auto& b) { return a->load < b->load; });
    return least->get();
}

void http_workers::adopt(int sock, router route, uint32_t peer)
{
    if (workers.empty()) {
        close(sock);
        closed(true, trusted_proxy(peer) ? 0 : peer);
        return;
    }
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    // Each response leaves in one send; nothing is gained by holding back its last piece.
    int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    least_loaded()->hand(sock, route, peer);
}

void http_workers::turn_away(int sock, uint32_t peer)
{
    std::string_view busy = busy_response();
    ssize_t ignored = send(sock, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    shutdown(sock, SHUT_WR);
    if (!workers.empty() && take_place(lingering, LINGERING_MAX)) {
        least_loaded()->hand(sock, nullptr, peer);
    } else {
        // None may wait: a request already here (one read) is read, so
        // that at least it does not reset the connection.
        discard_received(sock);
        close(sock);
    }
    note_turned_away(peer);
}

void http_workers::note_turned_away(uint32_t address)
{
    const auto now = std::chrono::steady_clock::now();
    const bool all_taken = open.load() >= max_open;
    std::lock_guard<std::mutex> guard(away_lock);
    away_count++;
    if (now - away_logged < std::chrono::seconds(1))
        return;
    char dotted[INET_ADDRSTRLEN] = "?";
    in_addr a{address};
    inet_ntop(AF_INET, &a, dotted, sizeof dotted);
    if (all_taken)
        log_line("httpd(): %d browser connections open, the most allowed; %ld turned away\n", max_open, away_count);
    else
        log_line("httpd(): %s has %d browser connections, the most for one address; %ld turned away\n", dotted,
                 per_address.limit(), away_count);
    away_logged = now;
    away_count = 0;
}

void http_workers::wait_for_a_close(std::chrono::milliseconds most)
{
    std::unique_lock<std::mutex> guard(close_lock);
    const unsigned long seen = closes;
    close_signal.wait_for(guard, most, [&] { return closes != seen; });
}

void http_workers::closed(bool admitted, uint32_t counted)
{
    per_address.give(counted);
    (admitted ? open : lingering)--;
    {
        std::lock_guard<std::mutex> guard(close_lock);
        closes++;
    }
    close_signal.notify_all();
}
