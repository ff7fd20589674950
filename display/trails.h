// The floor pass's trail drawing: what sim/trails.h decided for one turtle
// (its new trail piece, curve piece or finish, and stamped label) drawn into
// the floor image, where it stays until the floor is repainted.
#pragma once

struct floor_marks;

// One turtle's new marks, as decided, with the dabs of its curve call
// stamped here. `pixels_per_unit`: the floor's scale, by which the widths of
// lines and points (given in pixels) grow; 1 for the floor, more for the
// fine floor (core/floor_image.h). Labels keep their pixel size.
void draw_floor_marks(const floor_marks& marks, float pixels_per_unit = 1);
