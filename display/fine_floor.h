// The fine floor (core/floor_image.h): a texture of its own, FINE_FLOOR_SCALE
// times the floor's pixels a side, drawn from the same marks as the floor
// while browsers ask for it (/floor?scale=4) and let alone otherwise, so a
// field nobody watches closely pays nothing for it. When it starts, and after
// a repaint, it is drawn afresh from the floor's base layer and kept marks
// (display/floor_keeping.h); after an erase, only the boxes that the floor
// drew again (all of it once marks have been merged into the base);
// otherwise each frame's new marks are drawn into it as into the floor. It is
// read back and published at most every FINE_FLOOR_READBACK_INTERVAL. Main
// thread, GL context current, in the frame's floor pass.
#pragma once

#include "sim/floor_tiles.h"

struct frame_scene;

// After the floor pass drew the boxes of an erase again (floor_keeping_erase),
// before the scene's new marks: the same boxes of the fine floor, if it holds
// the floor (the floor's framebuffer bound, which is bound again on return).
void fine_floor_erase(const tile_boxes& drawn_again);

// After the floor pass has drawn the scene's marks into the floor (the
// floor's framebuffer bound, which is bound again on return): `repainted`
// when that pass repainted the floor.
void fine_floor_frame(const frame_scene& scene, bool repainted);
