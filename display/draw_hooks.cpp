// The drawing hooks (see draw_hooks.h). A dying turtle turns blending on for
// its whole drawing, which the translucent explosion needs; the opaque sight
// lines, body and labels are unaffected, and the end of the turtle turns it
// off again.
#include "display/draw_hooks.h"

#include "core/world.h"
#include "display/floor_things.h"
#include "display/frame.h"
#include "display/overlays.h"
#include "display/trails.h"
#include "display/turtle_models.h"

#include <GL/gl.h>

namespace {

constexpr double STOPPED_BLAST_ALPHA = 1.0;

void bullet_stop(double x, double y)
{
    draw_blast_sphere(x, y, STOPPED_BLAST_ALPHA);
}

void turtle_drawing(int t, sight_targets sight)
{
    const turtle& tu = turtles[t];
    if (tu.ttl > 0)
        glEnable(GL_BLEND);
    draw_sight_lines(t, sight);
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

const draw_ops gl_draw_ops = {
    .marks = draw_floor_marks,
    .scene = draw_scene_before_turtles,
    .bullet = draw_bullet,
    .bullet_stop = bullet_stop,
    .turtle = turtle_drawing,
    .explosion = explosion,
    .turtle_end = turtle_end,
    .blast = draw_blast,
    .overlays = draw_scene_after_turtles,
};
