// The floor drawn again without one owner's drawings. The display keeps every
// mark drawn since the floor's last repaint (record/kept_marks.h) and, in a
// texture of its own beside floor_texture, the base layer: the floor as the
// repaint left it, with the oldest marks merged into it once more than
// KEPT_MARKS_MAX were kept. When a frame's scene erases owners whose marks
// are kept, the part of the floor that their marks covered is the base
// again, and the kept marks that remain there are drawn on it in their
// order: the same pixels as before for every other owner's drawing, and the
// same floor as drawing the whole of it again, at the cost of what was erased. Every view draws the floor so (the window, headless, the
// replay), and /floor reads it back. Main thread, GL context current, the
// floor's framebuffer bound (display/floor_frame.h).
#pragma once

#include <cstddef>
#include <span>

#include "sim/floor_tiles.h"

struct frame_scene;

// The floor pass has just repainted the floor: nothing is kept, and the
// base is the floor as it is now.
void floor_keeping_repainted();

// The scene's erases: the boxes of the floor that have been drawn again from
// the kept marks that remain (none when they took no kept marks away).
tile_boxes floor_keeping_erase(const frame_scene& scene);

// The scene's new marks, just drawn, are kept; past the limit the oldest go
// into the base.
void floor_keeping_add(const frame_scene& scene);

// At most `marks` kept from now on (KEPT_MARKS_MAX unless a test, which
// cannot draw a million, wants marks merged into the base).
void floor_keeping_keep_at_most(size_t marks);

// Marks have been merged into the base since the floor's last repaint: the
// base holds them at the floor's pixels only.
bool floor_keeping_base_holds_marks();

// The floor as it stands drawn again into the framebuffer bound (the fine
// floor's, display/fine_floor.h), at `pixels_per_unit`, within the boxes (in
// the floor's pixels): the base layer stretched over them, then every kept
// mark that reaches into them. Any framebuffer bound stays so.
void floor_keeping_draw_again(float pixels_per_unit, std::span<const floor_box> boxes);
