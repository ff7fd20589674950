// The things on the field drawn in the scene pass for each turtle: the
// three-dimensional walking turtle in its team colour (or the sprite of an
// obstacle or a drone, and the coin under a carrier's shell), the bullet, the
// blast where a bullet stopped and the explosion over a dying turtle, each
// setting and resetting the blending it needs. The frame's scene says when
// each is drawn (display/turtle_steps.h).
#pragma once

#include <cstdint>

#include "sim/frame_scene.h"

// The walking animation of turtle t at this tick: legs and head.
double leg_phase(uint32_t tick, int t);
double head_bob(uint32_t tick, int t);

// Compiles the models' solids once, before the first scene is drawn.
void turtle_models_prepare();

// The turtle in its team colour with legs in step e and head at f (or the
// sprite of an obstacle or a drone), and the coin under a carrier's shell,
// above the `coin_count` coins on the floor.
void draw_turtle_body(const drawn_turtle& t, double e, double f, int coin_count);
void draw_bullet(point at);
// The opaque blast sphere where a bullet stopped.
void draw_bullet_stop(point at);
// The fading blast with alpha a, blended.
void draw_blast(point at, double a);
// The translucent explosion over a dying turtle, blended.
void draw_explosion(point at);
