// A hit on an ordinary turtle (or robot, or zombie) gains the shooter 11 and
// costs the victim 30, and a victim whose score would drop below 0 dies over
// 50 frames. Drones die from one hit
// and reward only a shooter within 40; obstacles are never harmed.
#include "sim/battle.h"

#include <cmath>

#include "core/world.h"
#include "sim/geometry.h"
#include "sim/robots.h"
#include "sim/sight_lines.h"

void (*hit_watch)(int shooter, int victim) = nullptr;

namespace {
constexpr double HIT_RADIUS_SQ = 100.0;

// The first turtle other than the shooter whose centre is within 10 of p;
// dying turtles are transparent to bullets.
int bullet_victim(int t, point p)
{
    for (int i = 0; i < turtle_count; i++) {
        const turtle& v = turtles[i];
        if (i == t || !v.has(flag::alive) || v.has(flag::ghost) || v.ttl > 0)
            continue;
        double dx = v.x() - p.x, dy = v.y() - p.y;
        if (dx * dx + dy * dy < HIT_RADIUS_SQ)
            return i;
    }
    return -1;
}

void resolve_hit(int t, int i)
{
    turtle& shooter = turtles[t];
    turtle& victim = turtles[i];
    shooter.flags &= ~flag::firing;
    if (victim.has(flag::obstacle)) {
        shooter.blast_frames_left = BLAST_FRAMES;
        return;
    }
    if (hit_watch)
        hit_watch(t, i);
    if (victim.has(flag::drone)) {
        if (turtle_distance(t, i) < DRONE_REWARD_RANGE)
            shooter.score += HIT_REWARD;
        victim.ttl = DYING_FRAMES;
        return;
    }
    shooter.score += HIT_REWARD;
    victim.score -= HIT_DAMAGE;
    victim.events |= event::got_hit;
    if (victim.score >= 0) {
        shooter.blast_frames_left = BLAST_FRAMES;
        return;
    }
    // A dying victim is never hit again, so its countdown starts here once.
    victim.score = 0;
    victim.ttl = DYING_FRAMES;
}

void bullet_step(int t, scene_step& drawn)
{
    turtle& tu = turtles[t];
    drawn.parts |= step_part::bullet;
    drawn.bullet = {tu.bx, tu.by};
    double h = deg_to_rad(tu.bhead);
    point p = {tu.bx + BULLET_SPEED * std::cos(h), tu.by + BULLET_SPEED * std::sin(h)};
    if (point_blocked(p)) {
        drawn.parts |= step_part::bullet_stop;
        drawn.bullet_stop = p;
        tu.flags &= ~flag::firing;
        tu.blast_frames_left = BLAST_FRAMES;
    } else {
        tu.bx = p.x;
        tu.by = p.y;
    }
    // Also in the frame in which the bullet stopped.
    int victim = bullet_victim(t, p);
    if (victim >= 0)
        resolve_hit(t, victim);
}

void dying_step(int t, scene_step& drawn)
{
    turtle& tu = turtles[t];
    if (tu.ttl <= 0)
        return;
    if (tu.ttl > EXPLOSION_UNTIL)
        drawn.parts |= step_part::explosion;
    tu.ttl -= 1;
    if (tu.ttl == 0) {
        tu.flags &= ~flag::alive;
        if (tu.owner >= 0)
            turtles_ended++;
    }
}

void blast_step(int t, scene_step& drawn)
{
    turtle& tu = turtles[t];
    if (tu.blast_frames_left <= 0)
        return;
    drawn.parts |= step_part::blast;
    drawn.blast = {tu.bx, tu.by};
    drawn.blast_alpha = static_cast<double>(tu.blast_frames_left) / BLAST_FRAMES;
    tu.blast_frames_left -= 1;
}

point place_of(int32_t tid)
{
    return tid >= 0 ? point{turtles[tid].x(), turtles[tid].y()} : point{0, 0};
}

// The turtle as it is drawn now, with its sight-line targets where they stand.
drawn_turtle as_drawn(const turtle& tu, sight_targets sight)
{
    return {tu.x(), tu.y(), tu.head, tu.ttl, tu.score, tu.ncoin, tu.team, tu.flags,
            sight.eye, sight.radar, place_of(sight.eye), place_of(sight.radar)};
}
} // namespace

void battle_step(int t, scene_step& drawn)
{
    turtle& tu = turtles[t];
    drawn.tid = t;
    drawn.parts = 0;
    if (tu.has(flag::firing))
        bullet_step(t, drawn);
    if (!tu.has(flag::alive))
        return;
    // The sight lines show in battle mode only; in turtle graphics mode the
    // targets wait for it.
    const sight_targets sight = battle_mode ? sight_lines_take(t) : NO_SIGHT;
    drawn.parts |= step_part::turtle;
    drawn.turtle = as_drawn(tu, sight);
    dying_step(t, drawn);
    blast_step(t, drawn);
    if (tu.has(flag::robot) && tu.has(flag::alive))
        robot_step(t);
}
