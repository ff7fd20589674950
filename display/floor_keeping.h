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

struct frame_scene;

// The floor pass has just repainted the floor: nothing is kept, and the
// base is the floor as it is now.
void floor_keeping_repainted();

// The scene's erases: true when they took kept marks away, and the floor has
// been drawn again from those that remain.
bool floor_keeping_erase(const frame_scene& scene);

// The scene's new marks, just drawn, are kept; past the limit the oldest go
// into the base.
void floor_keeping_add(const frame_scene& scene);

// The floor as it stands drawn afresh into the framebuffer bound (the fine
// floor's, display/fine_floor.h), at `pixels_per_unit`: the base layer
// stretched over it, then every kept mark. Any framebuffer bound stays so.
void floor_keeping_draw_all(float pixels_per_unit);
