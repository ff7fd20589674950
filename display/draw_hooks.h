// The display's side of the seam sim/draw_ops.h: the GL drawings that the
// field step calls as it goes (the floor marks, the scene before the turtles,
// bullet, blast where it stopped, turtle with its sight lines and labels,
// explosion, fading blast, the overlays).
#pragma once

#include "sim/draw_ops.h"

extern const draw_ops gl_draw_ops;
