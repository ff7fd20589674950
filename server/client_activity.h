// What the teacher's list shows of each client beside its turtle: when it
// connected and how many commands it sends a second, so that a student who
// floods the field stands out. Kept in the client record by the server
// thread, read by the teacher's commands; both under the world lock.
#pragma once

#include "server/clients.h"

// Client `c` has just connected at `now` (core/steady_seconds.h).
void activity_start(client& c, double now);
// Client `c` sent one more command at `now`.
void activity_note_command(client& c, double now);
// The commands of the last whole second before `now`.
int activity_commands_per_second(const client& c, double now);
