// The operator's view: what keys 3, + - < > h and Escape and the menu's
// "About Quorvane" do to the view values of core/world.h. GL-free, so the
// limits are tested without a window; the keyboard and menu handlers
// (controls/) call these, and the frame reads the values.
#pragma once

constexpr double FOV_MIN = 15;
constexpr double FOV_MAX = 60;
constexpr double FOV_STEP = 5;
constexpr double VIEW_ANGLE_STEP = 2.5;

void toggle_birds_eye();
void zoom_in();       // fov down by 5, not below 15
void zoom_out();      // fov up by 5, not above 60
void rotate_view(double by); // view_angle kept within -180..180
void toggle_help();
void show_help();
void hide_help();
