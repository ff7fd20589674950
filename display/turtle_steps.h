// The turtle sweep of the scene pass: each battle step of the frame's scene
// drawn in the order it drew (sim/frame_scene.h): the bullet, the blast where
// it stopped, the alive turtle with its sight lines and labels, the explosion
// over a dying one, the fading blast. Main thread, GL context current.
#pragma once

#include "sim/frame_scene.h"

void draw_turtle_steps(const frame_scene& scene);
