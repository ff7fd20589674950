// Motion is all or nothing: a move that would touch a turtle or (while walls
// are solid) a wall does not advance part of the way. Each kind of contact is
// reported once through its latch bit until a successful move or a turn.
//
// Numbers that are not finite (NaN, infinities, or moves so large that the
// position overflows) are refused: one such position would poison every
// distance test and every JSON snapshot.
#include "sim/motion.h"

#include <cmath>
#include <cstring>

#include "core/world.h"
#include "sim/geometry.h"

namespace {
// Carries out the movement, pen and label commands on a turtle's slot. A forward move passes its
// checks in a fixed order (kind, number, battle limits, turtles, walls) and is stored by move_to
// only after the last one, so a refusal leaves the position alone but may set a latch and an
// event. Entry 0 of the path, colour and width histories is the present one and higher entries are
// older. Zero means done; a refusal is -1, or 1 from turtle_face.
constexpr double BATTLE_MAX_STEP = 2.0;
constexpr double BATTLE_MAX_TURN = 3.0;
constexpr double JUMP_CLEARANCE = 10.0;

double clamp(double v, double limit)
{
    // NaN fails both comparisons and comes out unchanged, so callers test for finite numbers
    // first.
    return v < -limit ? -limit : (v > limit ? limit : v);
}

bool inside_field(double x, double y)
{
    return x >= field_min && x <= field_max && y >= field_min && y <= field_max;
}

// Sets a contact latch and its event, unless the contact was reported already.
void report_contact(turtle& tu, uint32_t latch, uint32_t ev)
{
    // A program that keeps pushing against the same thing gets one event, not one for each
    // attempt.
    if (tu.flags & latch)
        return;
    tu.flags |= latch;
    tu.events |= ev;
}

void move_to(int t, double x, double y)
{
    // Push first: writing entry 0 before the shift would lose the point the turtle came from.
    path_push(t);
    turtles[t].path[0] = {x, y};
    turtles[t].flags &= ~flag::drawn;
}
} // namespace

void path_push(int t)
{
    turtle& tu = turtles[t];
    // From the oldest entry down, because going upwards would copy entry 0 over the whole history.
    for (int k = PATH_LEN - 1; k >= 1; k--) {
        tu.path[k] = tu.path[k - 1];
        tu.path_color[k] = tu.path_color[k - 1];
        tu.path_width[k] = tu.path_width[k - 1];
    }
}

int wall_ahead(int t, double d)
{
    const turtle& tu = turtles[t];
    // A backward move is swept as a forward one with the heading reversed, since sweep_distance
    // only looks ahead; reach is then the positive length.
    double h = d < 0 ? tu.head + 180.0 : tu.head;
    double reach = std::fabs(d);
    point c = tu.path[0];
    double best = FAR_AWAY;
    for (int i = 0; i < wall_count; i++) {
        const wall& w = walls[i];
        double mx = (w.x1 + w.x2) / 2, my = (w.y1 + w.y2) / 2;
        double len = std::hypot(w.x2 - w.x1, w.y2 - w.y1);
        // A cheap rejection before the sweep: the wall fits in a circle around its middle. For a
        // wall 32 long and a move of 2, a centre 2 + 16 + 10 = 28 or more from the middle cannot
        // pass into it.
        if (std::hypot(c.x - mx, c.y - my) >= reach + (len / 2 + TURTLE_RADIUS))
            continue;
        double s = sweep_distance(c, h, w);
        if (s < best)
            best = s;
    }
    // Strictly greater, so a move that ends just touching the wall is allowed, whereas
    // probe_turtles reports a turtle at exactly the contact distance.
    return reach > best ? 1 : 0;
}

int turtle_forward(int t, double d)
{
    turtle& tu = turtles[t];
    if (tu.has(flag::zombie | flag::obstacle | flag::drone))
        return -1;
    if (!std::isfinite(d))
        return -1;
    if (battle_mode) {
        if (tu.score < 1)
            return -1;
        // A request of 50 becomes 2 and one of -50 becomes -2; the excess is dropped, not saved
        // for later steps.
        d = clamp(d, BATTLE_MAX_STEP);
    }
    double h = deg_to_rad(tu.head);
    double nx = tu.x() + d * std::cos(h);
    double ny = tu.y() + d * std::sin(h);
    if (!std::isfinite(nx) || !std::isfinite(ny))
        return -1;

    // Turtles are tested before walls, so a move that both would stop reports the turtle only and
    // leaves the wall latch as it was.
    probe_result probe = probe_turtles(t, d);
    switch (probe.kind) {
    case CONTACT_TURTLE:
        report_contact(tu, flag::turtle_latch, event::collide_turtle);
        return -1;
    case CONTACT_DRONE:
        report_contact(tu, flag::drone_latch, event::collide_drone);
        return -1;
    case CONTACT_OBSTACLE:
        report_contact(tu, flag::obstacle_latch, event::collide_obstacle);
        return -1;
    default:
        break;
    }
    // The way is clear of turtles, so the next such contact is reported anew, even if a wall
    // refuses this move below.
    tu.flags &= ~(flag::turtle_latch | flag::drone_latch | flag::obstacle_latch);

    if (walls_solid) {
        if (wall_ahead(t, d)) {
            report_contact(tu, flag::wall_latch, event::collide_wall);
            return -1;
        }
        tu.flags &= ~flag::wall_latch;
    }
    move_to(t, nx, ny);
    return 0;
}

int turtle_turn(int t, double a)
{
    turtle& tu = turtles[t];
    if (!std::isfinite(a))
        return -1;
    if (battle_mode) {
        if (tu.score < 1)
            return -1;
        a = clamp(a, BATTLE_MAX_TURN);
    }
    if (tu.has(flag::zombie))
        return -1;
    // The heading that would result, after the battle limit.
    if (!std::isfinite(tu.head + a))
        return -1;
    // A turn by 0 leaves the latches set; otherwise a program could repeat the same contact event
    // without turning at all.
    if (a != 0)
        tu.flags &= ~flag::contact_latches;
    // The heading is not reduced to one circle, so it can grow past 360 or fall below 0.
    tu.head += a;
    return 0;
}

int turtle_face(int t, double heading)
{
    turtle& tu = turtles[t];
    if (battle_mode || tu.has(flag::zombie))
        return 1;
    tu.head = heading;
    return 0;
}

int turtle_goto(int t, double x, double y)
{
    turtle& tu = turtles[t];
    if (battle_mode || tu.has(flag::zombie))
        return -1;
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    if (nearest_turtle_distance(t, tu.path[0]) < 2 * TURTLE_RADIUS)
        return -1;
    // With passable walls a jump may end outside the field. With solid ones only the end point is
    // tested, not the way to it, so a jump can cross a wall.
    if (walls_solid && (!inside_field(x, y) || nearest_wall_distance({x, y}) < JUMP_CLEARANCE))
        return -1;
    move_to(t, x, y);
    return 0;
}

int turtle_goto_relative(int t, double dx, double dy)
{
    // The sums are tested in turtle_goto, so an offset that is NaN or overflows is refused there.
    return turtle_goto(t, turtles[t].x() + dx, turtles[t].y() + dy);
}

int pen_set_down(int t)
{
    turtle& tu = turtles[t];
    tu.flags |= flag::pen_down;
    tu.stroke_len = 0;
    // The history collapses onto the present point, so the new stroke starts here and not at
    // places passed with the pen up.
    for (int k = 1; k < PATH_LEN; k++) {
        tu.path[k] = tu.path[0];
        tu.path_color[k] = tu.path_color[0];
        tu.path_width[k] = tu.path_width[0];
    }
    return 0;
}

int pen_set_up(int t)
{
    turtle& tu = turtles[t];
    // pen_lifted marks the change from down to up; lifting a raised pen does not set it again.
    if (tu.has(flag::pen_down)) {
        tu.flags &= ~flag::pen_down;
        tu.flags |= flag::pen_lifted;
    }
    return 0;
}

int turtle_hide(int t, bool hide)
{
    turtle& tu = turtles[t];
    // A ghost stays hidden: shown, it would pass through everyone in sight.
    if (tu.has(flag::ghost))
        return 0;
    tu.flags = hide ? tu.flags | flag::hidden : tu.flags & ~flag::hidden;
    return 0;
}

int line_style(int t, char style)
{
    turtle& tu = turtles[t];
    // At most one style bit may be set, so the old one goes first. An unknown character leaves
    // none set, which is also how a style is cancelled.
    tu.flags &= ~(flag::line_points | flag::line_polygon | flag::line_curve);
    switch (style) {
    case 'P': case 'p':
        tu.flags |= flag::line_points;
        break;
    case 'S': case 's': case '+':
        tu.flags |= flag::line_polygon;
        break;
    case 'B': case 'b':
        tu.flags |= flag::line_curve;
        break;
    default:
        break;
    }
    return 0;
}

int pen_color(int t, double r, double g, double b)
{
    turtle& tu = turtles[t];
    if (tu.has(flag::zombie))
        return -1;
    tu.color() = {r, g, b};
    return 0;
}

int pen_width(int t, double w)
{
    // Only entry 0 changes, so older entries in the history keep their own width.
    turtles[t].width() = w;
    return 0;
}

int stamp_text(int t, const char* text)
{
    turtle& tu = turtles[t];
    std::size_t len = std::strlen(text);
    // Text that is too long is refused, not cut, and the old label stays. The longest accepted has
    // LABEL_SIZE - 2 characters, copied together with its terminator.
    if (tu.has(flag::zombie) || len >= LABEL_SIZE - 1)
        return -1;
    std::memcpy(tu.label, text, len + 1);
    return 0;
}
