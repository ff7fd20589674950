// The things on the field drawn in the scene pass for each turtle: the
// three-dimensional walking turtle in its team colour (or the sprite of an
// obstacle or a drone, and the coin under a carrier's shell), the bullet, the
// blast where a bullet stopped and the explosion over a dying turtle. The
// simulation decides when each is drawn (display/draw_hooks.cpp).
#pragma once

#include <cstdint>

// The walking animation of turtle t at this tick: legs and head.
double leg_phase(uint32_t tick, int t);
double head_bob(uint32_t tick, int t);

// Compiles the models' solids once; called before a frame is recorded.
void turtle_models_prepare();

// Diffuse and ambient of t's team colour, front faces.
void team_material(int t);
void draw_turtle_body(int t, double x, double y, double heading, double e, double f);
void draw_bullet(double bx, double by);
// The blast sphere at (x, y) with alpha a; blending is the caller's.
void draw_blast_sphere(double x, double y, double a);
// The fading blast, blended around its own drawing.
void draw_blast(double bx, double by, double a);
// The translucent explosion over a dying turtle; it leaves blending on for
// the end of the turtle's drawing to turn off.
void draw_explosion(double x, double y);
