#include "server/replies.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "core/world.h"
#include "server/connections.h"
#include "sim/boards.h"
#include "sim/coins.h"
#include "sim/sensors.h"

namespace {
struct query_answer {
    char text[QUERY_TEXT_SIZE];
    int status; // negative turns the reply into ERR
};

int alive_non_obstacles()
{
    int count = 0;
    for (int i = 0; i < turtle_count; i++)
        if (turtles[i].has(flag::alive) && !turtles[i].has(flag::obstacle))
            count++;
    return count;
}

query_answer answer_query(int tid, int type)
{
    query_answer a{};
    const turtle& tu = turtles[tid];
    bool alive = tu.has(flag::alive);
    switch (type) {
    case QUERY_POSITION:
        std::snprintf(a.text, sizeof a.text, "%lf %lf", alive ? tu.x() : 0.0, alive ? tu.y() : 0.0);
        a.status = alive ? 0 : -1;
        break;
    case QUERY_HEADING:
        std::snprintf(a.text, sizeof a.text, "%lf", alive ? tu.head : 0.0);
        a.status = alive ? 0 : -1;
        break;
    case QUERY_TEAM:
        std::snprintf(a.text, sizeof a.text, "%d", tu.team);
        break;
    case QUERY_RANGE_SENSOR: {
        range_reading seen = range_sensor(tid);
        std::snprintf(a.text, sizeof a.text, "%d %d", seen.kind, seen.team);
        break;
    }
    case QUERY_PROXIMITY: {
        proximity_reading near = proximity_sensor(tid);
        std::snprintf(a.text, sizeof a.text, "%d %d %d", near.left, near.front, near.right);
        break;
    }
    case QUERY_COINS_NEAR:
        std::snprintf(a.text, sizeof a.text, "%d", coin_nearest(tid).count);
        break;
    case QUERY_ALIVE:
        std::snprintf(a.text, sizeof a.text, "%d", alive ? 1 : 0);
        break;
    case QUERY_SCORE:
        std::snprintf(a.text, sizeof a.text, "%d", alive ? tu.score : 0);
        break;
    case QUERY_TICK:
        std::snprintf(a.text, sizeof a.text, "%lu", static_cast<unsigned long>(tick.load()));
        break;
    case QUERY_TURTLES:
        std::snprintf(a.text, sizeof a.text, "%d", alive_non_obstacles());
        break;
    case QUERY_PURSE:
        std::snprintf(a.text, sizeof a.text, "%d", tu.ncoin);
        break;
    case QUERY_BOARD: {
        const board& b = boards[tu.team];
        std::snprintf(a.text, sizeof a.text, "%u %.*s", b.time, BOARD_POST_MAX, b.text);
        break;
    }
    default:
        if (type >= QUERY_RADAR_FIRST && type <= QUERY_RADAR_LAST) {
            radar_reading found = radar(tid, type - QUERY_RADAR_FIRST);
            std::snprintf(a.text, sizeof a.text, "%lf %d", found.bearing, found.team);
            a.status = found.status;
        }
        break;
    }
    return a;
}

constexpr int64_t SEND_OUT_OF_TIME = -1;
constexpr int64_t SEND_PEER_GONE = -2;

// Sends all of `line`, waiting for room at most `allowance_us` in all.
// Returns the microseconds waited, SEND_OUT_OF_TIME when the allowance ran
// out, or SEND_PEER_GONE when the connection is broken.
int64_t send_within(int sock, const char* line, int len, int64_t allowance_us)
{
    using clock = std::chrono::steady_clock;
    int64_t waited_us = 0;
    int sent = 0;
    while (sent < len) {
        ssize_t n = send(sock, line + sent, static_cast<size_t>(len - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return SEND_PEER_GONE;
        int64_t left_us = allowance_us - waited_us;
        if (left_us <= 0)
            return SEND_OUT_OF_TIME;
        pollfd fd = {sock, POLLOUT, 0};
        auto before = clock::now();
        poll(&fd, 1, static_cast<int>((left_us + 999) / 1000));
        waited_us += std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - before).count();
    }
    return waited_us;
}
} // namespace

int format_reply(int c, int result, char (&line)[REPLY_SIZE])
{
    turtle& tu = turtles[clients[c].tid];
    uint32_t reported = tu.events & tu.event_mask;
    tu.events = 0;

    query_answer a{};
    if (result >= QUERY_POSITION && result <= QUERY_BOARD)
        a = answer_query(clients[c].tid, result);
    const char* status = (result < 0 || a.status < 0) ? "ERR" : "OK";
    return std::snprintf(line, REPLY_SIZE, "%s%s%s @ %lu %u\n", a.text, a.text[0] ? " " : "", status,
                         static_cast<unsigned long>(tick.load()), reported);
}

void send_reply(int c, int result)
{
    char line[REPLY_SIZE];
    int len = format_reply(c, result, line);
    client& cl = clients[c];
    if (cl.peer_gone)
        return; // the next receive closes the connection
    // The waits add up until the client has taken every earlier reply, so one
    // that reads just enough to finish each reply in time cannot hold the
    // server (and the world lock) for longer than one allowance either.
    int queued = 0;
    if (cl.send_waited_us > 0 && ioctl(cl.sock, SIOCOUTQ, &queued) == 0 && queued == 0)
        cl.send_waited_us = 0;
    int64_t allowance = SEND_TIMEOUT_MS * int64_t{1000} - cl.send_waited_us;
    int64_t waited = send_within(cl.sock, line, len, allowance);
    if (waited == SEND_PEER_GONE)
        cl.peer_gone = 1;
    else if (waited == SEND_OUT_OF_TIME)
        cl.send_failed = 1;
    else
        cl.send_waited_us += waited;
}
