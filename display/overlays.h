// Text in the scene, placed at points of the field so that it follows the
// camera: the help screen (also the About screen), the communication error
// overlay after a listening port failed to open, the teacher's announcement,
// and the score and name labels that float above and below the turtles; and
// a replay's line, which stays in a corner of the window.
#pragma once

#include "sim/frame_scene.h"

// After all turtles, while help_shown.
void draw_help_screen();
// After the help screen, while comm_error.
void draw_comm_error();
// Last, while the teacher's announcement (core/announcement.h) is shown.
void draw_announcement(const char* text);
// During a replay, after everything: where it stands, in the window's
// bottom left corner whatever the camera.
void draw_replay_line(const char* text);
// Right after a turtle's body, for turtles that are neither obstacle nor
// drone: its score and its name, as the modes ask.
void draw_labels(const drawn_turtle& t, const char* name, const scene_modes& modes);
