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
        if (i == t || !v.has(flag::alive) || v.ttl > 0)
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
        shooter.bttf = BLAST_FRAMES;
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
        shooter.bttf = BLAST_FRAMES;
        return;
    }
    // A dying victim is never hit again, so its countdown starts here once.
    victim.score = 0;
    victim.ttl = DYING_FRAMES;
}

void bullet_step(int t, const draw_ops& ops)
{
    turtle& tu = turtles[t];
    if (ops.bullet)
        ops.bullet(tu.bx, tu.by);
    double h = deg_to_rad(tu.bhead);
    point p = {tu.bx + BULLET_SPEED * std::cos(h), tu.by + BULLET_SPEED * std::sin(h)};
    if (point_blocked(p)) {
        if (ops.bullet_stop)
            ops.bullet_stop(p.x, p.y);
        tu.flags &= ~flag::firing;
        tu.bttf = BLAST_FRAMES;
    } else {
        tu.bx = p.x;
        tu.by = p.y;
    }
    // Also in the frame in which the bullet stopped.
    int victim = bullet_victim(t, p);
    if (victim >= 0)
        resolve_hit(t, victim);
}

void dying_step(int t, const draw_ops& ops)
{
    turtle& tu = turtles[t];
    if (tu.ttl <= 0)
        return;
    if (tu.ttl > EXPLOSION_UNTIL && ops.explosion)
        ops.explosion(t);
    tu.ttl -= 1;
    if (tu.ttl == 0) {
        tu.flags &= ~flag::alive;
        if (tu.owner >= 0)
            turtles_ended++;
    }
}

void blast_step(int t, const draw_ops& ops)
{
    turtle& tu = turtles[t];
    if (tu.bttf <= 0)
        return;
    if (ops.blast)
        ops.blast(tu.bx, tu.by, static_cast<double>(tu.bttf) / BLAST_FRAMES);
    tu.bttf -= 1;
}
} // namespace

void battle_step(int t, const draw_ops& ops)
{
    turtle& tu = turtles[t];
    if (tu.has(flag::firing))
        bullet_step(t, ops);
    if (!tu.has(flag::alive))
        return;
    // The sight lines show in battle mode only; in turtle graphics mode the
    // targets wait for it.
    const sight_targets sight = battle_mode ? sight_lines_take(t) : NO_SIGHT;
    if (ops.turtle)
        ops.turtle(t, sight);
    dying_step(t, ops);
    if (ops.turtle_end)
        ops.turtle_end(t);
    blast_step(t, ops);
    if (tu.has(flag::robot) && tu.has(flag::alive))
        robot_step(t);
}
