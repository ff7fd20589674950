// The display's side of the seam sim/draw_ops.h: the GL drawings that the
// per-frame simulation calls as it goes (bullet, blast where it stopped,
// turtle with its sight lines and labels, explosion, fading blast).
#pragma once

// Installs the hooks into `draw`; start-up calls it once, before the first frame.
void draw_hooks_install();
