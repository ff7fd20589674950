// Sensors over the turtle and wall tables. Each query is one or three linear
// scans, without sorting or allocation.
#include "sim/sensors.h"

#include <cmath>

#include "core/random.h"
#include "core/world.h"
#include "sim/geometry.h"

namespace {
constexpr double FAN_ANGLE = 45.0;
constexpr double PROXIMITY_PROBE = 20.0;
constexpr double PROXIMITY_WALL = 10.0;
constexpr double RADAR_NOISE = 40.0; // plus or minus 20 degrees

double nearest_sweep(point p, double heading)
{
    double best = FAR_AWAY;
    for (int i = 0; i < wall_count; i++) {
        double s = sweep_distance(p, heading, walls[i]);
        if (s < best)
            best = s;
    }
    return best;
}

// Leaves the turtle at the probed heading, since probe_turtles is not passed one; the caller must
// put the old heading back.
int probe_kind_at(int t, double heading)
{
    turtles[t].head = heading;
    return probe_turtles(t, PROXIMITY_PROBE).kind;
}

struct radar_entry {
    double d2;
    int tid;
    double bearing;
};
} // namespace

double wall_free_distance(int t, double r)
{
    const turtle& tu = turtles[t];
    return nearest_sweep(tu.path[0], r >= 0 ? tu.head : tu.head + 180.0);
}

fan_distances wall_free_fan(int t)
{
    const turtle& tu = turtles[t];
    const double h = tu.head;
    fan_distances f = {FAR_AWAY, FAR_AWAY, FAR_AWAY};
    for (int i = 0; i < wall_count; i++) {
        f.left = std::fmin(f.left, sweep_distance(tu.path[0], h + FAN_ANGLE, walls[i]));
        f.front = std::fmin(f.front, sweep_distance(tu.path[0], h, walls[i]));
        f.right = std::fmin(f.right, sweep_distance(tu.path[0], h - FAN_ANGLE, walls[i]));
    }
    return f;
}

range_reading range_sensor(int t)
{
    turtle& tu = turtles[t];
    const double r = tu.range;
    probe_result probe = probe_turtles(t, r);
    // Walls are not seen while they do not stop turtles.
    const double w = walls_solid ? wall_free_distance(t, r) : FAR_AWAY;
    if (probe.kind == CONTACT_NONE && r < w)
        return {0, 0};
    // A tie goes to the wall. A turtle behind a wall gets no eyed event: wall at 30, turtle at 40
    // gives SEEN_WALL.
    if (w <= probe.travel)
        return {SEEN_WALL, 0};
    turtle& seen = turtles[probe.tid];
    seen.events |= event::eyed;
    tu.eye_target = probe.tid;
    return {probe.kind, seen.team};
}

proximity_reading proximity_sensor(int t)
{
    turtle& tu = turtles[t];
    const double h = tu.head;
    int front = probe_kind_at(t, h);
    int left = probe_kind_at(t, h + FAN_ANGLE);
    int right = probe_kind_at(t, h - FAN_ANGLE);
    // Restored before the wall fan, which reads head: left at the last probe's heading, its three
    // directions would be 45 degrees off.
    tu.head = h;
    fan_distances w = wall_free_fan(t);
    return {left != 0 || w.left < PROXIMITY_WALL ? 1 : 0, front != 0 || w.front < PROXIMITY_WALL ? 1 : 0,
            right != 0 || w.right < PROXIMITY_WALL ? 1 : 0};
}

// rank counts from 0 for the nearest and must stay below RADAR_RANKS, since it indexes the list.
// An asker that is not alive still marks the turtle found and gets its team, but with status -1
// and bearing 0.
radar_reading radar(int t, int rank)
{
    turtle& tu = turtles[t];
    radar_entry list[RADAR_RANKS];
    for (radar_entry& e : list)
        e = {FAR_AWAY, -1, tu.head};
    for (int i = 0; i < turtle_count; i++) {
        const turtle& other = turtles[i];
        if (i == t || !other.has(flag::alive) || other.has(flag::ghost))
            continue;
        double dx = tu.x() - other.x(), dy = tu.y() - other.y();
        double d2 = dx * dx + dy * dy;
        int j = 0;
        // Stops at the first entry strictly farther, so equal distances keep slot order: with 4, 9
        // and 25 listed, a new 9 takes place 2 and 25 moves down.
        while (j < RADAR_RANKS && !(list[j].d2 > d2))
            j++;
        if (j == RADAR_RANKS)
            continue;
        for (int k = RADAR_RANKS - 1; k > j; k--)
            list[k] = list[k - 1];
        list[j] = {d2, i, std::atan2(other.y() - tu.y(), other.x() - tu.x()) * 180.0 / PI};
    }

    const radar_entry& e = list[rank];
    radar_reading reading = {0.0, 0, e.tid >= 0 ? 0 : -1};
    if (e.tid >= 0) {
        reading.team = turtles[e.tid].team;
        turtles[e.tid].events |= event::radar_found;
        tu.radar_target = e.tid;
    }
    if (!tu.has(flag::alive)) {
        reading.status = -1;
        return reading;
    }
    // fmod keeps the sign and stays within 360 either way, so one correction is enough: bearing
    // -170 with heading 170 gives -340, then 20.
    double rel = std::fmod(e.bearing - tu.head, 360.0);
    if (rel < -180.0)
        rel += 360.0;
    else if (rel > 180.0)
        rel -= 360.0;
    // The noise comes after the wrap, so the result can pass 180. An empty rank gives noise around
    // 0, as its bearing was preset to the heading.
    reading.bearing = rel + (rand01() - 0.5) * RADAR_NOISE;
    return reading;
}
