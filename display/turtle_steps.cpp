// The turtle sweep (see turtle_steps.h).
#include "display/turtle_steps.h"

#include "display/floor_things.h"
#include "display/overlays.h"
#include "display/turtle_models.h"

namespace {

void draw_turtle(int32_t tid, const drawn_turtle& t, const frame_scene& scene)
{
    if (t.flags & flag::hidden)
        return;
    draw_sight_lines(t);
    draw_turtle_body(t, leg_phase(scene.tick, tid), head_bob(scene.tick, tid), scene.coin_count);
    if (!(t.flags & (flag::obstacle | flag::drone)))
        draw_labels(t, scene.turtles[tid].name, scene.modes);
}

// The bits of parts are independent, so one step may draw several things; the blended explosion
// and blast come last because they mix with the colours already drawn.
void draw_step(const scene_step& s, const frame_scene& scene)
{
    if (s.parts & step_part::bullet)
        draw_bullet(s.bullet);
    if (s.parts & step_part::bullet_stop)
        draw_bullet_stop(s.bullet_stop);
    // The tid is read only under this bit and must then be a valid slot, since draw_turtle indexes
    // scene.turtles with it for the name.
    if (s.parts & step_part::turtle)
        draw_turtle(s.tid, s.turtle, scene);
    // Takes its place from s.turtle, which must hold a position even when the turtle bit is clear.
    if (s.parts & step_part::explosion)
        draw_explosion({s.turtle.x, s.turtle.y});
    if (s.parts & step_part::blast)
        draw_blast(s.blast, s.blast_alpha);
}

} // namespace

void draw_turtle_steps(const frame_scene& scene)
{
    for (int k = 0; k < scene.step_count; k++)
        draw_step(scene.steps[k], scene);
}
