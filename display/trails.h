// The floor pass's trail drawing: what sim/trails.h decided for one turtle
// (its new trail piece, curve piece or finish, and stamped label) drawn into
// the floor image, where it stays until the floor is repainted.
#pragma once

// Turtle t's new marks; sets floor_dirty when the floor image changed.
void draw_floor_marks(int t);
