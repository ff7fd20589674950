// Team message boards. A post stores at most BOARD_POST_MAX bytes; the bytes
// after them keep the zero they had since start-up, so the text always ends.
#include "sim/boards.h"

#include <cstring>

#include "core/world.h"

void boards_reset()
{
    for (board& b : boards) {
        b.text[0] = '\0';
        b.time = 0;
    }
}

int team_post(int tid, const char* text)
{
    int team = turtles[tid].team;
    board& b = boards[team];
    std::strncpy(b.text, text, BOARD_POST_MAX);
    b.time = tick;
    for (int i = 0; i < turtle_count; i++) {
        turtle& other = turtles[i];
        if (i != tid && other.has(flag::alive) && other.team == team)
            other.events |= event::got_msg;
    }
    return 0;
}
