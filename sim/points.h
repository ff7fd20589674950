// Arithmetic on points of the field, the one set that the collision and
// sensor geometry and the trails share. Plain functions of their arguments,
// on any thread.
#pragma once

#include <cmath>

#include "core/world.h"

inline point plus(point a, point b) { return {a.x + b.x, a.y + b.y}; }
inline point minus(point a, point b) { return {a.x - b.x, a.y - b.y}; }
inline point times(point a, double k) { return {a.x * k, a.y * k}; }
inline point middle(point a, point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
inline double dot(point a, point b) { return a.x * b.x + a.y * b.y; }
inline double cross(point a, point b) { return a.x * b.y - a.y * b.x; }

// Two ways to measure, which can differ in the last bit: the trails measure
// with hypot, the collision and sensor geometry with the root of the dot
// product. Each keeps its own, so that no dab, distance or reply moves.
inline double length(point a) { return std::hypot(a.x, a.y); }
inline double length_by_dot(point a) { return std::sqrt(dot(a, a)); }
