#include <cmath>

#include "sim/geometry.h"
#include "world_fixture.h"

using geometry = world_test;

namespace {
wall face(double x1, double y1, double x2, double y2)
{
    double len = std::hypot(x2 - x1, y2 - y1);
    return wall{x1, y1, x2, y2, -(y2 - y1) / len, (x2 - x1) / len, 0};
}
} // namespace

TEST_F(geometry, segment_and_ray_distances)
{
    EXPECT_DOUBLE_EQ(segment_distance({3, 4}, {3, 4}, {0, 0}), 5.0);       // degenerate: first end point
    EXPECT_DOUBLE_EQ(segment_distance({0, 0}, {10, 0}, {5, 3}), 3.0);
    EXPECT_DOUBLE_EQ(segment_distance({0, 0}, {10, 0}, {13, 4}), 5.0);     // clamped to the end
    EXPECT_DOUBLE_EQ(ray_foot({0, 0}, {10, 0}, {0, 0}).distance, 0.0);     // t = 0 counts as ahead
    EXPECT_EQ(ray_foot({0, 0}, {10, 0}, {-1, 2}).distance, FAR_AWAY);      // behind the start
    foot_result f = ray_foot({0, 0}, {10, 0}, {20, 3});                    // not clamped ahead
    EXPECT_DOUBLE_EQ(f.foot.x, 20.0);
    EXPECT_DOUBLE_EQ(f.distance, 3.0);
}

TEST_F(geometry, sweep_distance_face_and_end_caps)
{
    EXPECT_NEAR(sweep_distance({0, 0}, 0, face(30, -100, 30, 100)), 20.0, 1e-9);
    EXPECT_EQ(sweep_distance({0, 0}, 0, face(30, 100, 30, -100)), FAR_AWAY); // normal points away
    EXPECT_NEAR(sweep_distance({0, 0}, 0, face(30, 5, 30, 100)), 30 - 5 * std::sqrt(3.0), 1e-9);
    EXPECT_EQ(sweep_distance({0, 0}, 0, face(-50, 30, 50, 30)), FAR_AWAY);    // parallel
}

TEST_F(geometry, point_blocked_by_field_edge_and_walls)
{
    EXPECT_EQ(point_blocked({256, 256}), 0);
    EXPECT_EQ(point_blocked({256.001, 0}), 1);
    add_boundary_walls();
    EXPECT_EQ(point_blocked({0, 252}), 1);  // within 5 of the north edge
    EXPECT_EQ(point_blocked({0, 250}), 0);
}

TEST_F(geometry, nearest_turtle_and_turtle_distance)
{
    EXPECT_DOUBLE_EQ(nearest_turtle_distance(-1, {0, 0}), std::sqrt(FAR_AWAY)); // empty table
    place(0, 0, 0);
    place(1, 30, 40);
    place(2, 3, 4);
    turtles[2].flags = 0; // a dead slot is skipped
    EXPECT_DOUBLE_EQ(nearest_turtle_distance(0, {0, 0}), 50.0);
    EXPECT_DOUBLE_EQ(turtle_distance(0, 1), 50.0);
    EXPECT_EQ(turtle_distance(0, 2), FAR_AWAY);
}

TEST_F(geometry, probe_reports_first_turtle_in_the_way)
{
    place(0, 0, 0, 0);
    place(1, 40, 5);
    place_kind(2, 40, -5, flag::drone);     // same distance along: lower tid wins
    probe_result hit = probe_turtles(0, 30);
    EXPECT_EQ(hit.kind, CONTACT_TURTLE);
    EXPECT_EQ(hit.tid, 1);
    EXPECT_NEAR(hit.travel, 40 - std::sqrt(400 - 25.0), 1e-9);

    probe_result short_move = probe_turtles(0, 10); // out of reach
    EXPECT_EQ(short_move.kind, CONTACT_NONE);
    EXPECT_DOUBLE_EQ(short_move.travel, 10);

    probe_result backwards = probe_turtles(0, -30); // both lie ahead, not behind
    EXPECT_EQ(backwards.kind, CONTACT_NONE);

    place_kind(3, 15, 0, flag::obstacle);   // a probe of length 0 touches a neighbour
    EXPECT_EQ(probe_turtles(0, 0).kind, CONTACT_OBSTACLE);
}
