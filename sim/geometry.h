// Geometric primitives every motion, collision, spawning and sensor decision
// is made of. They read the turtle and wall tables and change nothing.
#pragma once

#include "core/world.h"

constexpr double DEGENERATE_SQ = 0.00001; // squared length below which a segment is a point

inline double deg_to_rad(double degrees) { return degrees * PI / 180.0; }

double segment_distance(point a, point b, point p);

struct foot_result {
    point foot;
    double distance; // FAR_AWAY when the foot lies behind a
};
foot_result ray_foot(point a, point b, point p);

double sweep_distance(point p, double heading, const wall& w);
double nearest_wall_distance(point p);
int point_blocked(point p);
double nearest_turtle_distance(int except, point p);
double turtle_distance(int a, int b);

// Kinds a probe can report; also the range sensor's answer codes.
enum contact_kind { CONTACT_NONE = 0, CONTACT_TURTLE = 1, CONTACT_DRONE = 2, CONTACT_OBSTACLE = 3 };

struct probe_result {
    int kind;      // contact_kind
    int tid;       // nearest turtle on the line, -1 when none was kept
    double travel; // how far the prober may travel
};
probe_result probe_turtles(int t, double d);

// The kind of an alive turtle as a probe or a sensor reports it.
int turtle_kind(const turtle& t);
