// One displayed frame: the floor pass that keeps the pen trails in the
// persistent floor image, then, under the world lock, the field step of
// sim/world_frame.h drawing through the hooks of display/draw_hooks.h (the
// new floor marks, the scene pass with the top-view or birds-eye camera), and
// the release of the clients that wait for a frame.
#pragma once

#include <cstdint>

// The floor image changed in this frame's floor pass and must be copied into
// floor_texture; cleared at the start of every frame, set by the repaint and
// by everything that draws into the floor image.
extern int32_t floor_dirty;

// One frame into the current GL buffer: the floor pass, the field step with
// the GL hooks and the release of the paced clients under the world lock,
// then the replay of what was drawn there, and the screen capture if one was
// asked for. The window's display callback swaps the buffers after it.
void frame_render();
// A frame of which only what persists is drawn: the floor pass and the new
// floor marks into the floor texture, the floor read back when due; the field
// step is the same, with no scene. For a window-less frame that nothing reads.
void frame_render_floor();
// The frame when nothing can be drawn (no GL context): the same source asked
// the same things under the world lock, with no drawing hooks.
void frame_undrawn();

// The hooks of the scene pass around the turtles.
void draw_scene_before_turtles();
void draw_scene_after_turtles();
