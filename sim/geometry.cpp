// Distances to wall segments and turtles, the swept-disc test against a
// one-sided wall face, and the probe that finds the first turtle in the way.
#include "sim/geometry.h"

#include <cmath>

#include "sim/points.h"

namespace {
// Measures how far points and turtle discs are from walls and from each other, for callers that
// decide whether a move or a birth has room. Walls are tested two ways: as plain segments for
// clearance, and as one-sided faces that a moving disc can strike on the face or at an end.
// Turtles are tested through their present position, path[0], and FAR_AWAY stands for no contact.
// Nothing here changes the tables; the callers act on the answers.
point centre(int tid) { return turtles[tid].path[0]; }
// Ghosts are left out of every contact, on both sides.
bool is_solid(int tid) { return turtles[tid].has(flag::alive) && !turtles[tid].has(flag::ghost); }
// Callers with no turtle to leave out pass -1, which must not index the table.
bool is_ghost(int tid) { return tid >= 0 && turtles[tid].has(flag::ghost); }

// Distance along direction d from p until a disc of radius 10 touches point e.
double end_cap_distance(point p, point d, point e)
{
    // Solves |pe + t * d| = radius for t; d must have length 1, which makes the leading
    // coefficient 1. With p 30 short of e and heading for it, b = -60, q = 900 - 100 = 800, disc =
    // 400, and t1 = (60 - 20) / 2 = 20: the disc touches after 20 units.
    point pe = minus(p, e);
    double b = 2.0 * dot(d, pe);
    double q = dot(pe, pe) - TURTLE_RADIUS * TURTLE_RADIUS;
    double disc = b * b - 4.0 * q;
    if (disc <= 0)
        return FAR_AWAY;
    double root = std::sqrt(disc);
    double t1 = (-b - root) / 2.0;
    if (t1 > 0)
        return t1;
    double t2 = (root - b) / 2.0;
    if (t2 > 0)
        return t2;
    return FAR_AWAY;
}
} // namespace

double segment_distance(point a, point b, point p)
{
    point e = minus(b, a);
    double len_sq = dot(e, e);
    // A segment this short has no usable direction, and the division below would blow up.
    if (len_sq < DEGENERATE_SQ)
        return length_by_dot(minus(p, a));
    // t is the foot's place along the segment, held to 0..1 so that points past an end measure to
    // that end. For a = (0, 0), b = (10, 0), p = (13, 4), t = 1.3 becomes 1 and the distance is 5.
    double t = dot(minus(p, a), e) / len_sq;
    if (t < 0)
        t = 0;
    if (t > 1)
        t = 1;
    return length_by_dot(point{a.x + t * e.x - p.x, a.y + t * e.y - p.y});
}

foot_result ray_foot(point a, point b, point p)
{
    point e = minus(b, a);
    double len_sq = dot(e, e);
    if (len_sq < DEGENERATE_SQ)
        return {a, length_by_dot(minus(p, a))};
    double t = dot(minus(p, a), e) / len_sq;
    point f = {a.x + t * e.x, a.y + t * e.y};
    // t has no upper limit: a foot beyond b still counts, so the caller must compare its distance
    // with the length of the move.
    return {f, t < 0 ? FAR_AWAY : length_by_dot(minus(f, p))};
}

double sweep_distance(point p, double heading, const wall& w)
{
    double h = deg_to_rad(heading);
    point d = {std::cos(h), std::sin(h)};
    double nlen = std::sqrt(w.nx * w.nx + w.ny * w.ny);
    point n = {w.nx / nlen, w.ny / nlen};
    double c = dot(n, d);
    // Moving along the face or with its normal never strikes it. Returning here also keeps c
    // nonzero for the division below.
    if (c >= 0)
        return FAR_AWAY;

    point a = {w.x1, w.y1};
    point b = {w.x2, w.y2};
    point e = minus(b, a);
    double den = e.y * d.x - e.x * d.y;
    double s = ((p.y - a.y) * e.x - (p.x - a.x) * e.y) / den;
    if (s > 0) {
        double u = ((p.y - a.y) * d.x - (p.x - a.x) * d.y) / den;
        point x = {a.x + u * e.x, a.y + u * e.y};
        // The centre's line meets the wall line at x, but the disc touches `back` units sooner: 10
        // when head-on (c = -1), 20 when c = -0.5. `touch` is the spot on the wall line where that
        // happens, and only a spot between the ends is a hit on the face.
        double back = -TURTLE_RADIUS / c;
        point touch = {x.x - back * d.x - TURTLE_RADIUS * n.x, x.y - back * d.y - TURTLE_RADIUS * n.y};
        double v = dot(minus(touch, a), e) / dot(e, e);
        // Negative when the disc already overlaps the face, so wall_ahead then refuses even a move
        // of zero.
        if (v >= 0 && v <= 1)
            return length_by_dot(minus(x, p)) - back;
    }
    // The face was missed, but the disc's side can still catch either end.
    double cap_a = end_cap_distance(p, d, a);
    double cap_b = end_cap_distance(p, d, b);
    return cap_a < cap_b ? cap_a : cap_b;
}

double nearest_wall_distance(point p)
{
    double best = FAR_AWAY;
    for (int i = 0; i < wall_count; i++) {
        const wall& w = walls[i];
        double dist = segment_distance({w.x1, w.y1}, {w.x2, w.y2}, p);
        if (dist < best)
            best = dist;
    }
    return best;
}

int point_blocked(point p)
{
    if (p.x < field_min || p.x > field_max || p.y < field_min || p.y > field_max)
        return 1;
    for (int i = 0; i < wall_count; i++) {
        const wall& w = walls[i];
        if (segment_distance({w.x1, w.y1}, {w.x2, w.y2}, p) < 5.0)
            return 1;
    }
    return 0;
}

double nearest_turtle_distance(int except, point p)
{
    if (is_ghost(except))
        return FAR_AWAY;
    // Squares are compared and one root is taken at the end. With no solid turtle the result is
    // therefore the root of FAR_AWAY, so compare it with a clearance, not with FAR_AWAY.
    double best_sq = FAR_AWAY;
    for (int i = 0; i < turtle_count; i++) {
        if (i == except || !is_solid(i))
            continue;
        point dp = minus(centre(i), p);
        double dist_sq = dot(dp, dp);
        if (dist_sq < best_sq)
            best_sq = dist_sq;
    }
    return std::sqrt(best_sq);
}

double turtle_distance(int a, int b)
{
    if (!is_solid(a) || !is_solid(b))
        return FAR_AWAY;
    return length_by_dot(minus(centre(a), centre(b)));
}

int turtle_kind(const turtle& t)
{
    if (t.has(flag::obstacle))
        return CONTACT_OBSTACLE;
    if (t.has(flag::drone))
        return CONTACT_DRONE;
    return CONTACT_TURTLE;
}

probe_result probe_turtles(int t, double d)
{
    point p = centre(t);
    double h = deg_to_rad(turtles[t].head);
    // A negative d puts e behind the turtle, so the same ray test serves backward moves.
    point e = {p.x + d * std::cos(h), p.y + d * std::sin(h)};

    if (is_ghost(t))
        return {CONTACT_NONE, -1, d};
    int kept = -1;
    double best_along = 0;
    point best_foot = {0, 0};
    for (int i = 0; i < turtle_count; i++) {
        if (i == t || !is_solid(i))
            continue;
        foot_result f = ray_foot(p, e, centre(i));
        if (f.distance > 2 * TURTLE_RADIUS)
            continue;
        double along = length_by_dot(minus(f.foot, p));
        if (kept < 0 || along < best_along) {
            kept = i;
            best_along = along;
            best_foot = f.foot;
        }
    }
    if (kept < 0)
        return {CONTACT_NONE, -1, d};

    point off = minus(centre(kept), best_foot);
    // Two discs touch when their centres are two radii apart, which comes before the foot. For a
    // turtle whose foot is 50 ahead and whose centre is 12 aside, contact = 50 - sqrt(400 - 144) =
    // 34; a move of 33 passes and one of 34 is reported. Discs that overlap already can give
    // contact <= 0, which blocks a move of any length.
    double contact = best_along - std::sqrt(4 * TURTLE_RADIUS * TURTLE_RADIUS - dot(off, off));
    if (contact <= 0 || std::fabs(d) >= contact)
        return {turtle_kind(turtles[kept]), kept, contact};
    // The turtle's tid is given even though the move stops short of it; test kind, not tid, for a
    // contact.
    return {CONTACT_NONE, kept, d};
}
