// The autopilot keeps no state of its own: what a robot does follows from its
// position, heading, score and surroundings. Random draws per step, in order:
// the margin turn or the blocked turn (at most one of them), then the firing
// chance.
#include "sim/robots.h"

#include <cmath>

#include "core/random.h"
#include "core/world.h"
#include "sim/firing.h"
#include "sim/geometry.h"
#include "sim/motion.h"

namespace {
constexpr double MARGIN_TURN_SPAN = 100.0; // -50 .. +50 degrees
constexpr double BLOCKED_TURN = 180.0;
constexpr double BLOCKED_TURN_SPAN = 10.0; // plus or minus 5 degrees

bool beyond_margin(double v)
{
    return v < -ROBOT_MARGIN || v > ROBOT_MARGIN;
}
} // namespace

void robot_step(int t)
{
    turtle& tu = turtles[t];
    if (!tu.has(flag::robot) || tu.has(flag::drone))
        return;
    double h = deg_to_rad(tu.head);
    double dx = ROBOT_STEP * std::cos(h), dy = ROBOT_STEP * std::sin(h);
    if (beyond_margin(tu.x() + dx) || beyond_margin(tu.y() + dy)) {
        // Straight onto the heading: no battle-mode limit, latches untouched.
        tu.head += (rand01() - 0.5) * MARGIN_TURN_SPAN;
    } else if (turtle_forward(t, ROBOT_STEP) != 0) {
        // Back off without any test and without a path point, then turn about.
        tu.path[0] = {tu.x() - dx, tu.y() - dy};
        turtle_turn(t, (rand01() - 0.5) * BLOCKED_TURN_SPAN + BLOCKED_TURN);
    }
    if (rand01() < ROBOT_FIRE_CHANCE)
        fire(t);
}
