// What the operator's keys and menu entries do to the field. A key and the
// menu entry with the same meaning call the same action here; the actions that
// change the world tables take the world lock around the change.
#pragma once

void clear_field();          // repaint the floor in the next frame
void erase_zombie_turtles();
void kill_all_turtles();     // every client is closed at the server's next pass
void maze_switch();          // build or remove the maze (key M)
void obstacle_add();         // one obstacle at a random free place
void walls_solid_toggle();
void names_toggle();
void scores_toggle();
void battle_mode_switch();   // graphics or battle mode, whichever is not active
void private_mode_switch();  // private or public, both servers
[[noreturn]] void exit_program();
