// Erasing one turtle's drawings (the command V, the teacher's kick --erase):
// what it made since the last frame is never drawn, and the next frame's
// scene names its owner, so that every view (the display, a recording and
// its replay, /floor) takes the owner's earlier marks off the floor and draws
// the floor again from the marks that remain. A turtle's drawings are those
// of its slot and generation: a later turtle in the slot is someone else.
// World lock held.
#pragma once

#include "sim/frame_scene.h"

// Turtle tid's drawings go; false when the next frame has no room to name
// another owner (MAX_SCENE_ERASES of them are waiting already).
bool turtle_erase_drawings(int tid);

// For the next frame: the owners whose drawings go, into its scene.
void floor_erases_take(frame_scene& scene);
