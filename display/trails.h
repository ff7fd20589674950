// The floor pass's trail drawing: what sim/trails.h decided for one turtle
// (its new trail piece, curve piece or finish, and stamped label) drawn into
// the floor image, where it stays until the floor is repainted.
#pragma once

struct floor_marks;

// One turtle's new marks, as decided, with the dabs of its curve call
// stamped here.
void draw_floor_marks(const floor_marks& marks);
