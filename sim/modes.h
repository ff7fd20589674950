// The play modes (turtle graphics or battle) and the access mode (private or
// public) of both servers. Reached from the operator's keys and menu, the
// maze toggle and the turtle command "!"; the mode operations run with the
// world lock held, except toggle_private_mode, whose flags are atomic.
#pragma once

void enter_battle_mode();   // solid walls, labels on, floor erased
void enter_graphics_mode(); // walls passable, labels off, floor erased
void toggle_battle_mode();
void toggle_private_mode(); // both servers at once; the timer then retitles the window
