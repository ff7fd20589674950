/*
 * Counts a client's commands by whole seconds. Counts move along only when a later command
 * arrives, so the reader compares seconds itself to tell whether what is stored is still current.
 */
#include "server/client_activity.h"

#include <cmath>

namespace {
int64_t second_of(double now)
{
    return static_cast<int64_t>(std::floor(now));
}
} // namespace

void activity_start(client& c, double now)
{
    c.connected_at = now;
    c.activity_second = second_of(now);
    c.commands_this_second = 0;
    c.commands_last_second = 0;
}

void activity_note_command(client& c, double now)
{
    const int64_t second = second_of(now);
    if (second != c.activity_second) {
        // Commands at 5.2 and then 7.1 leave second 6 silent, so the last count is 0.
        c.commands_last_second = second == c.activity_second + 1 ? c.commands_this_second : 0;
        c.commands_this_second = 0;
        c.activity_second = second;
    }
    c.commands_this_second++;
}

int activity_commands_per_second(const client& c, double now)
{
    const int64_t second = second_of(now);
    if (second == c.activity_second)
        return c.commands_last_second;
    return second == c.activity_second + 1 ? c.commands_this_second : 0;
}
