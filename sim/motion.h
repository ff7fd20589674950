// Moving and turning one turtle, the contacts that stop it, and the pen state
// with its seven-point history from which the display draws trails.
// Results: 0 done, -1 refused, 1 refused by the mode or a zombie.
#pragma once

#include <cstdint>

void path_push(int t);
int wall_ahead(int t, double d);

int turtle_forward(int t, double d);
int turtle_turn(int t, double a);
int turtle_face(int t, double heading);
int turtle_goto(int t, double x, double y);
int turtle_goto_relative(int t, double dx, double dy);

int pen_set_down(int t);
int pen_set_up(int t);
// Hides (true) or shows turtle t: the flag::hidden bit.
int turtle_hide(int t, bool hide);
int line_style(int t, char style);
int pen_color(int t, double r, double g, double b);
int pen_width(int t, double w);
int stamp_text(int t, const char* text);
