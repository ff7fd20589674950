// A shot starts where the turtle stands, along its heading; a zombie, a ghost
// or a dead turtle cannot fire.
#include "sim/firing.h"

#include "core/world.h"

int fire(int t)
{
    turtle& tu = turtles[t];
    if (!tu.has(flag::alive) || tu.has(flag::zombie | flag::ghost) || tu.score <= 0)
        return -1;
    if (tu.has(flag::firing) || tu.blast_frames_left != 0)
        return 0;
    tu.bhead = tu.head;
    tu.bx = tu.x();
    tu.by = tu.y();
    tu.flags |= flag::firing;
    tu.score -= SHOT_COST;
    return 0;
}
