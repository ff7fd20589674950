// The drawing hooks (see draw_hooks.h). A dying turtle turns blending on for
// its whole drawing, which the translucent explosion needs; the opaque sight
// lines, body and labels are unaffected, and the end of the turtle turns it
// off again.
#include "display/draw_hooks.h"

#include "core/world.h"
#include "display/floor_things.h"
#include "display/overlays.h"
#include "display/turtle_models.h"
#include "sim/draw_ops.h"

#include <GL/gl.h>

namespace {

constexpr double STOPPED_BLAST_ALPHA = 1.0;

void bullet_stop(double x, double y)
{
    draw_blast_sphere(x, y, STOPPED_BLAST_ALPHA);
}

void turtle_drawing(int t)
{
    const turtle& tu = turtles[t];
    if (tu.ttl > 0)
        glEnable(GL_BLEND);
    if (battle_mode)
        draw_sight_lines(t);
    const uint32_t now = tick.load(std::memory_order_relaxed);
    draw_turtle_body(t, tu.x(), tu.y(), tu.head, leg_phase(now, t), head_bob(now, t));
    if (!tu.has(flag::obstacle | flag::drone))
        draw_labels(t);
}

void explosion(int t)
{
    draw_explosion(turtles[t].x(), turtles[t].y());
}

void turtle_end(int)
{
    glDisable(GL_BLEND);
}

} // namespace

void draw_hooks_install()
{
    draw.bullet = draw_bullet;
    draw.bullet_stop = bullet_stop;
    draw.turtle = turtle_drawing;
    draw.explosion = explosion;
    draw.turtle_end = turtle_end;
    draw.blast = draw_blast;
}
