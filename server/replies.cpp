// Reply lines (see replies.h): the query texts are formatted here as %lf and
// %d print them, so that every number keeps its bytes.
#include "server/replies.h"

#include <cstdio>

#include "core/world.h"
#include "server/clients.h"
#include "server/input_events.h"
#include "server/output.h"
#include "sim/boards.h"
#include "sim/coins.h"
#include "sim/sensors.h"

namespace {
// Turns a command's result into its one reply line. send_reply has format_reply build the line and
// passes it to output_write; for a result in the query range format_reply first asks answer_query
// for the text that stands before the status. Building a reply changes state, as it clears the
// turtle's events and QUERY_INPUT takes a text out of the client's box, so build it once per
// command.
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

query_answer answer_query(int c, int tid, int type)
{
    // Starts with an empty text and status 0, so a case that sets no status answers OK, even for a
    // turtle that is not alive.
    query_answer a{};
    const turtle& tu = turtles[tid];
    bool alive = tu.has(flag::alive);
    switch (type) {
    case QUERY_POSITION:
        // A turtle that is not alive still gets numbers: "0.000000 0.000000 ERR @ ...".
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
    case QUERY_INPUT: {
        char event_text[INPUT_TEXT_SIZE];
        // The text leaves the box here. With three waiting the reply starts with "2", the number
        // left after this one; an empty box gives "0 none".
        const int after = input_box_take(c, event_text);
        std::snprintf(a.text, sizeof a.text, "%d %s", after, event_text[0] ? event_text : "none");
        break;
    }
    case QUERY_FLOOR:
        std::snprintf(a.text, sizeof a.text, "%lf %lf %lf", background.r, background.g, background.b);
        break;
    case QUERY_BOARD: {
        const board& b = boards[tu.team];
        // The precision stops the read after BOARD_POST_MAX bytes, whether or not a zero comes
        // before that.
        std::snprintf(a.text, sizeof a.text, "%u %.*s", b.time, BOARD_POST_MAX, b.text);
        break;
    }
    default:
        // Type 7 asks radar for index 2, the third nearest. A negative status from radar becomes
        // ERR.
        if (type >= QUERY_RADAR_FIRST && type <= QUERY_RADAR_LAST) {
            radar_reading found = radar(tid, type - QUERY_RADAR_FIRST);
            std::snprintf(a.text, sizeof a.text, "%lf %d", found.bearing, found.team);
            a.status = found.status;
        }
        break;
    }
    return a;
}

} // namespace

int format_reply(int c, int result, char (&line)[REPLY_SIZE])
{
    const int tid = clients[c].tid;
    uint32_t reported = 0;
    query_answer a{};
    // A client still without a turtle (the class code) has no events.
    if (tid >= 0) {
        turtle& tu = turtles[tid];
        // Events the mask hides are cleared unreported: events 6 under mask 2 report 2 and leave
        // 0.
        reported = tu.events & tu.event_mask;
        tu.events = 0;
        if (result >= QUERY_POSITION && result <= QUERY_INPUT)
            a = answer_query(c, tid, result);
    }
    const char* status = (result < 0 || a.status < 0) ? "ERR" : "OK";
    // A blank follows the text only if there is one: result 0 at tick 120 without events gives "OK
    // @ 120 0".
    return std::snprintf(line, REPLY_SIZE, "%s%s%s @ %lu %u\n", a.text, a.text[0] ? " " : "", status,
                         static_cast<unsigned long>(tick.load()), reported);
}

void send_reply(int c, int result)
{
    char line[REPLY_SIZE];
    int len = format_reply(c, result, line);
    output_write(c, line, len);
}
