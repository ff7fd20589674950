// Sight-line targets, taken once (see sight_lines.h).
#include "sim/sight_lines.h"

#include "core/world.h"

namespace {

int32_t take(int32_t& target)
{
    const int32_t found = target;
    // Cleared before the range test, so a value outside the turtle slots is forgotten too, not
    // tested again every frame.
    target = -1;
    return found >= 0 && found < MAX_TURTLE ? found : -1;
}

} // namespace

sight_targets sight_lines_take(int t)
{
    turtle& tu = turtles[t];
    return {take(tu.eye_target), take(tu.radar_target)};
}
