// The reply line every command gets: the query text (if any), "OK" or "ERR",
// the tick and the turtle's masked events since its previous reply.
#pragma once

#include <cfloat>

// Query types of command Q.
enum query_type {
    QUERY_POSITION = 1,
    QUERY_HEADING = 2,
    QUERY_TEAM = 3,
    QUERY_RANGE_SENSOR = 4,
    QUERY_RADAR_FIRST = 5,  // 5..9: nearest .. fifth nearest
    QUERY_RADAR_LAST = 9,
    QUERY_PROXIMITY = 10,
    QUERY_ALIVE = 11,
    QUERY_SCORE = 12,
    QUERY_TICK = 13,
    QUERY_TURTLES = 14,
    QUERY_COINS_NEAR = 15,
    QUERY_PURSE = 16,
    QUERY_BOARD = 17,
    QUERY_FLOOR = 18,       // an addition: the floor's colour (Q H)
    QUERY_INPUT = 19,       // an addition: the next click or key of the client's page (Q E)
};

// The longest number "%lf" prints: a sign, the 309 digits of the largest
// double, the point and six decimals.
constexpr int DOUBLE_TEXT_MAX = 1 + (DBL_MAX_10_EXP + 1) + 1 + 6;
// The longest query text, two such numbers and a blank (Q P far off the
// field), and its terminating zero.
constexpr int QUERY_TEXT_SIZE = 2 * DOUBLE_TEXT_MAX + 1 + 1;
// A whole reply line: the text, " ERR @ ", the tick and the events (ten
// digits each), the newline and a terminating zero.
constexpr int REPLY_SIZE = QUERY_TEXT_SIZE + static_cast<int>(sizeof " ERR @ 4294967295 4294967295\n") - 1;

// Builds the reply line for `result` about client `c`'s turtle into `line`
// and clears the turtle's events. Returns the line's length.
int format_reply(int c, int result, char (&line)[REPLY_SIZE]);

// Builds the reply and hands it to the client's output (server/output.h),
// which never waits. Once the client's peer has gone its replies are still
// built (the events cleared) but dropped, so every command it sent before it
// left still runs.
void send_reply(int c, int result);
