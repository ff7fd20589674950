#include <cmath>
#include <cstring>

#include "sim/motion.h"
#include "sim/trails.h"
#include "world_fixture.h"

namespace {

floor_marks marks;
mark_dabs dabs;   // the marks' curve call, stamped
bool drew;        // the marks change the floor

// Turtle 0's marks of one frame, with their dabs.
void take()
{
    drew = floor_marks_take(0, marks);
    curve_stamp(marks, dabs);
}

// The last dab stands at t = 1 or, when the sum of the steps overshoots, one
// step before it: pieces of width 4 step by about 0.2 units.
constexpr double DAB_STEP = 0.21;

// A turtle at (x, y) with the pen down in the given style, colour and width;
// the frame of the pen-down point has been drawn.
int pen_turtle(double x, double y, uint32_t style, rgb color = {1, 0, 0}, double width = 3)
{
    turtle_init(x, y, 0, 0, 0);
    turtle_count = 1;
    line_style(0, 'L');
    turtles[0].flags |= style;
    pen_color(0, color.r, color.g, color.b);
    pen_width(0, width);
    pen_set_down(0);
    take();
    return 0;
}

// One frame after moving to (x, y).
void move_and_frame(double x, double y)
{
    ASSERT_EQ(turtle_goto(0, x, y), 0);
    take();
}

bool all_dabs_finite()
{
    for (int i = 0; i < dabs.dab_total; i++) {
        const dab& d = dabs.dabs[i];
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.size))
            return false;
    }
    return true;
}

void expect_near_point(point got, double x, double y)
{
    EXPECT_NEAR(got.x, x, 1e-9);
    EXPECT_NEAR(got.y, y, 1e-9);
}

void expect_color(rgb got, rgb want)
{
    EXPECT_DOUBLE_EQ(got.r, want.r);
    EXPECT_DOUBLE_EQ(got.g, want.g);
    EXPECT_DOUBLE_EQ(got.b, want.b);
}

} // namespace

using trails = world_test;

TEST_F(trails, line_style_draws_each_new_piece_once_in_the_colours_of_its_ends)
{
    pen_turtle(0, 0, 0, {1, 0, 0}, 3);
    EXPECT_EQ(turtles[0].stroke_len, 1);           // the pen-down point counts
    pen_color(0, 0, 0, 1);
    move_and_frame(100, 0);
    ASSERT_EQ(marks.piece, piece_kind::line);
    EXPECT_TRUE(drew);
    EXPECT_DOUBLE_EQ(marks.piece_size, 3);
    ASSERT_EQ(marks.corner_count, 2);
    expect_near_point(marks.corners[0].at, 0, 0);
    expect_color(marks.corners[0].color, {1, 0, 0});
    expect_near_point(marks.corners[1].at, 100, 0);
    expect_color(marks.corners[1].color, {0, 0, 1});
    EXPECT_EQ(turtles[0].stroke_len, 2);
    EXPECT_TRUE(turtles[0].has(flag::drawn));

    // Nothing new: the next frame adds nothing and leaves the floor alone.
    take();
    EXPECT_EQ(marks.piece, piece_kind::none);
    EXPECT_FALSE(drew);
    EXPECT_EQ(turtles[0].stroke_len, 2);

    // Two moves between frames: only the newest piece is drawn.
    ASSERT_EQ(turtle_goto(0, 100, 50), 0);
    move_and_frame(100, 100);
    expect_near_point(marks.corners[0].at, 100, 50);
    expect_near_point(marks.corners[1].at, 100, 100);
    EXPECT_EQ(turtles[0].stroke_len, 3);
}

TEST_F(trails, nothing_is_drawn_for_a_dead_turtle_or_a_lifted_pen)
{
    pen_turtle(0, 0, 0);
    pen_set_up(0);
    move_and_frame(50, 0);
    EXPECT_EQ(marks.piece, piece_kind::none);
    EXPECT_FALSE(drew);

    pen_set_down(0);
    turtles[0].flags &= ~flag::alive;
    take();
    EXPECT_FALSE(drew);
    EXPECT_EQ(turtles[0].stroke_len, 0);
    EXPECT_FALSE(turtles[0].has(flag::drawn));
}

TEST_F(trails, point_style_draws_one_point_of_the_pen_width_at_the_new_position)
{
    pen_turtle(0, 0, flag::line_points, {0, 1, 0}, 7);
    move_and_frame(30, 40);
    ASSERT_EQ(marks.piece, piece_kind::point);
    EXPECT_DOUBLE_EQ(marks.piece_size, 7);
    ASSERT_EQ(marks.corner_count, 1);
    expect_near_point(marks.corners[0].at, 30, 40);
    expect_color(marks.corners[0].color, {0, 1, 0});
}

TEST_F(trails, pens_of_no_width_draw_the_thinnest_lines_and_points)
{
    // GL would keep whatever width the last piece of any turtle had.
    for (uint32_t style : {uint32_t{0}, flag::line_points})
        for (double width : {0.0, -3.0, std::nan("")}) {
            pen_turtle(0, 0, style, {1, 0, 0}, width);
            move_and_frame(30, 40);
            ASSERT_NE(marks.piece, piece_kind::none);
            EXPECT_DOUBLE_EQ(marks.piece_size, 1) << "style " << style << " width " << width;
        }
    pen_turtle(0, 0, 0, {1, 0, 0}, 0.25);
    move_and_frame(30, 40);
    EXPECT_DOUBLE_EQ(marks.piece_size, 0.25);  // a positive width is GL's to round
}

TEST_F(trails, polygon_style_fills_the_last_points_up_to_six)
{
    pen_turtle(0, 0, flag::line_polygon);
    EXPECT_TRUE(drew);                       // stroke_len 1: nothing, yet a draw
    EXPECT_EQ(marks.piece, piece_kind::none);

    move_and_frame(10, 0);                         // stroke_len 2: a triangle, corner repeated
    ASSERT_EQ(marks.piece, piece_kind::polygon);
    ASSERT_EQ(marks.corner_count, 3);
    expect_near_point(marks.corners[0].at, 0, 0);
    expect_near_point(marks.corners[1].at, 0, 0);
    expect_near_point(marks.corners[2].at, 10, 0);

    const double xs[] = {10, 20, 20, 10, 0, -10};
    for (int i = 0; i < 6; i++) {
        pen_color(0, 0, 0, 0.1 * (i + 1));
        move_and_frame(xs[i], 10.0 * (i + 1));
    }
    ASSERT_EQ(marks.corner_count, 6);              // stroke_len 8, capped at five back
    for (int k = 0; k < 6; k++) {
        // corner i is path point 5 - i with the colour it was reached with
        const turtle& tu = turtles[0];
        expect_near_point(marks.corners[k].at, tu.path[5 - k].x, tu.path[5 - k].y);
        expect_color(marks.corners[k].color, tu.path_color[6 - k]);
    }
    expect_near_point(marks.corners[5].at, -10, 60);
}

TEST_F(trails, curve_functions_by_stroke_count_and_mode)
{
    struct {
        curve_mode mode;
        int n;
        curve_call call;
    } cases[] = {
        {curve_mode::step, 0, curve_call::none},      {curve_mode::step, 3, curve_call::none},
        {curve_mode::step, 4, curve_call::first},     {curve_mode::step, 5, curve_call::middle},
        {curve_mode::step, 40, curve_call::middle},   {curve_mode::finish, 0, curve_call::straight},
        {curve_mode::finish, 2, curve_call::straight}, {curve_mode::finish, 3, curve_call::finish3},
        {curve_mode::finish, 4, curve_call::finish4}, {curve_mode::finish, 9, curve_call::finish4},
    };
    for (auto c : cases)
        EXPECT_EQ(curve_choice(c.mode, c.n), c.call) << "n " << c.n;
}

TEST_F(trails, curve_stroke_draws_two_points_behind_and_finishes_once)
{
    pen_turtle(0, 0, flag::line_curve, {1, 1, 0}, 4);
    EXPECT_EQ(turtles[0].stroke_len, 1);
    EXPECT_FALSE(drew);
    move_and_frame(20, 0);
    move_and_frame(40, 0);
    EXPECT_EQ(dabs.dab_total, 0);                 // three points counted: nothing yet
    pen_color(0, 0, 1, 1);
    move_and_frame(60, 0);                         // fourth point: the piece P3 to P2
    ASSERT_GT(dabs.dab_total, 0);
    EXPECT_TRUE(drew);
    expect_color(marks.dab_color, {1, 1, 0});      // the colour of its start point
    EXPECT_DOUBLE_EQ(dabs.dabs[0].x, 0);
    EXPECT_NEAR(dabs.dabs[dabs.dab_total - 1].x, 20, DAB_STEP);
    EXPECT_TRUE(turtles[0].has(flag::drawn));

    pen_set_up(0);
    take();                    // the finish, from P3 to P0
    ASSERT_GT(dabs.dab_total, 0);
    expect_color(marks.dab_color, {1, 1, 0});
    EXPECT_FALSE(turtles[0].has(flag::pen_lifted));
    EXPECT_NEAR(dabs.dabs[0].x, 0, 1e-9);
    EXPECT_NEAR(dabs.dabs[dabs.dab_total - 1].x, 60, DAB_STEP);

    take();                    // finished once only
    EXPECT_FALSE(drew);
}

TEST_F(trails, a_line_lifted_before_the_style_turns_to_curves_leaves_nothing_to_finish)
{
    pen_turtle(0, 0, 0, {1, 1, 0}, 4);
    move_and_frame(40, 0);
    pen_set_up(0);
    take();
    turtle_goto(0, 100, 100);                     // a jump with the pen up
    line_style(0, 'B');
    take();
    EXPECT_FALSE(drew);                     // no curve through the old points
}

TEST_F(trails, short_curve_strokes_show_only_at_the_pen_up)
{
    // Two moves: nothing until the pen goes up, then the whole stroke at once.
    pen_turtle(0, 0, flag::line_curve, {1, 0, 0}, 4);
    move_and_frame(30, 0);
    move_and_frame(60, 0);
    EXPECT_EQ(dabs.dab_total, 0);
    pen_set_up(0);
    take();
    ASSERT_GT(dabs.dab_total, 1);
    EXPECT_NEAR(dabs.dabs[0].x, 0, 1e-9);
    EXPECT_NEAR(dabs.dabs[dabs.dab_total - 1].x, 60, 1e-6);

    // Down and up without moving: one dab of the pen width at the turtle.
    pen_turtle(5, 6, flag::line_curve, {1, 0, 0}, 4);
    pen_set_up(0);
    take();
    ASSERT_EQ(dabs.dab_total, 1);
    EXPECT_DOUBLE_EQ(dabs.dabs[0].x, 5);
    EXPECT_DOUBLE_EQ(dabs.dabs[0].y, 6);
    EXPECT_DOUBLE_EQ(dabs.dabs[0].size, 4);
}

TEST_F(trails, end_style_classes)
{
    constexpr piece_end on = piece_end::goes_on, last = piece_end::ends_stroke;
    struct {
        double L, w, a;
        piece_end end;
        int c;
    } cases[] = {
        {50, 4, 10, on, 1},     {50, 4, 30, on, 0},     {50, 4, -1, on, 0},     {16, 4, 0, on, 0},
        {17, 4, 0, on, 1},      {50, 4, 0, last, 7},    {50, 4, 29.9, last, 7}, {50, 4, 30, last, 2},
        {50, 4, 89.9, last, 2}, {50, 4, 90, last, 3},   {50, 4, 180, last, 3},  {50, 4, -1, last, 4},
        {50, 4, -79.9, last, 4}, {50, 4, -80, last, 5}, {50, 4, -180, last, 5},
    };
    for (auto c : cases)
        EXPECT_EQ(end_style(c.L, c.w, c.a, c.end), c.c) << "a " << c.a << " last " << (c.end == last);
}

TEST_F(trails, tapers)
{
    struct {
        int c;
        double t, factor;
    } cases[] = {
        {1, 0, 0.86},   {1, 0.4, 1 - 0.7 * 0.6 * 0.6}, {1, 1, 1},   {2, 0.25, 0.5}, {3, 1, 0},
        {4, 0.25, 0.75}, {7, 1, 0},  {5, 0.25, 0.875}, {5, 1, 0},   {6, 0, 1},
        {6, 0.49, std::exp(1.7 * 0.49)}, {6, 0.5, 1.6 * std::exp(0.85) * (1 - std::pow(0.5, 1.3))},
        {6, 1, 0},       {0, 0.5, 1},   {8, 0.5, 1},
    };
    for (auto c : cases)
        EXPECT_NEAR(taper(c.c, c.t), c.factor, 1e-12) << "class " << c.c << " t " << c.t;
    EXPECT_NEAR(taper(6, 0.49), 2.30, 0.01);      // the swell before the middle
}

TEST_F(trails, dab_counts)
{
    struct {
        double L, w;
        int n;
    } cases[] = {
        {10, 3, 67},        // 10 / 0.1505 = 66.4
        {0, 3, 1},
        {10, -3, 67},       // the width's size counts
        {100, 3, 512},      // capped
        {1e300, 3, 512},
        {NAN, 3, 512},
        {10, NAN, 512},
    };
    for (auto c : cases)
        EXPECT_EQ(dab_count(c.L, c.w), c.n) << "L " << c.L << " w " << c.w;
}

TEST_F(trails, a_curve_of_width_zero_uses_the_smallest_dabs_and_at_most_513)
{
    dabs.dab_total = 0;
    curve_straight(dabs, piece_end::goes_on, {0, 0}, 0, {200, 0}, 0);
    EXPECT_GE(dabs.dab_total, 512);
    EXPECT_LE(dabs.dab_total, 513);
    for (int i = 0; i < dabs.dab_total; i++)
        ASSERT_DOUBLE_EQ(dabs.dabs[i].size, MIN_DAB_SIZE);
}

TEST_F(trails, straight_south_end_tapers_and_south_east_end_hooks)
{
    // Straight south: class 5, one curve from A to C thinning to nothing.
    dabs.dab_total = 0;
    curve_finish3(dabs, {0, 40}, 4, {0, 20}, 4, {0, 0}, 4);
    ASSERT_GT(dabs.dab_total, 2);
    EXPECT_DOUBLE_EQ(dabs.dabs[0].size, 4);
    const dab& last = dabs.dabs[dabs.dab_total - 1];
    EXPECT_NEAR(last.y, 0, 2 * DAB_STEP);
    EXPECT_LT(last.size, 0.1);
    for (int i = 0; i < dabs.dab_total; i++)
        ASSERT_DOUBLE_EQ(dabs.dabs[i].x, 0);

    // South-east with a gentle bend: class 4 becomes the hook, which swells
    // and flicks north as it thins.
    dabs.dab_total = 0;
    curve_finish3(dabs, {0, 0}, 4, {20, -10}, 4, {40, -25}, 4);
    double widest = 0;
    for (int i = 0; i < dabs.dab_total; i++)
        widest = std::max(widest, dabs.dabs[i].size);
    EXPECT_GT(widest, 2.2 * 4);
    const dab& end = dabs.dabs[dabs.dab_total - 1];
    EXPECT_NEAR(end.x, 40, 2 * DAB_STEP);
    EXPECT_NEAR(end.y, -25 + 4, 2 * DAB_STEP);    // moved north by the width at the end
    EXPECT_LT(end.size, 0.1);
}

TEST_F(trails, zero_length_pieces_never_give_non_finite_dabs)
{
    const point a{10, 10}, b{30, 10}, c{50, 20}, d{70, 20};
    struct {
        const char* what;
        void (*draw)(point, point, point, point);
    } cases[] = {
        {"first, empty piece", [](point a, point, point, point) { curve_first(dabs, a, 3, a, 3, a); }},
        {"first, empty neighbour", [](point a, point b, point, point) { curve_first(dabs, a, 3, b, 3, b); }},
        {"middle, empty start", [](point a, point b, point c, point) { curve_middle(dabs, a, a, 3, b, 3, c); }},
        {"middle, empty piece", [](point a, point b, point c, point) { curve_middle(dabs, a, b, 3, b, 3, c); }},
        {"middle, empty end", [](point a, point b, point c, point) { curve_middle(dabs, a, b, 3, c, 3, c); }},
        {"last, empty start", [](point a, point b, point, point) { curve_last(dabs, a, 3, a, 3, b, 3); }},
        {"last, empty piece", [](point a, point b, point, point) { curve_last(dabs, a, 3, b, 3, b, 3); }},
        {"finish4, all at one point", [](point a, point, point, point) { curve_finish4(dabs, a, 3, a, 3, a, 3, a, 3); }},
        {"finish4, empty middle", [](point a, point b, point, point d) { curve_finish4(dabs, a, 3, b, 3, b, 3, d, 3); }},
        {"finish3, empty start", [](point a, point, point c, point) { curve_finish3(dabs, a, 3, a, 3, c, 3); }},
    };
    for (auto k : cases) {
        dabs.dab_total = 0;
        k.draw(a, b, c, d);
        EXPECT_GT(dabs.dab_total, 0) << k.what;
        EXPECT_TRUE(all_dabs_finite()) << k.what;
    }
}

TEST_F(trails, middle_piece_with_parallel_tangents_bends_through_its_middle)
{
    // The tangent at P3 runs along P2 - P4 = (20, 10) and the one at P2 along
    // P1 - P3 = (15, 7.5): parallel lines that never meet.
    dabs.dab_total = 0;
    curve_middle(dabs, {0, 0}, {10, 0}, 3, {20, 10}, 3, {25, 7.5});
    ASSERT_GT(dabs.dab_total, 0);
    EXPECT_TRUE(all_dabs_finite());
    EXPECT_NEAR(dabs.dabs[0].x, 10, 1e-9);
    EXPECT_NEAR(dabs.dabs[dabs.dab_total - 1].x, 20, 1e-6);
}

TEST_F(trails, a_nearly_straight_last_piece_starts_back_over_the_incoming_one)
{
    // A to B to C almost straight on: the control point is the middle of A to
    // B, so the piece from B bends back toward it before it runs on to C.
    dabs.dab_total = 0;
    curve_last(dabs, {0, 0}, 3, {10, 0}, 3, {20, 0.01}, 3);
    ASSERT_GT(dabs.dab_total, 2);
    EXPECT_NEAR(dabs.dabs[0].x, 10, 1e-9);
    EXPECT_LT(dabs.dabs[1].x, 10);                 // backwards first
    EXPECT_GT(dabs.dabs[dabs.dab_total - 1].x, 15); // then on toward C
}

TEST_F(trails, a_curve_stroke_that_stands_still_stays_finite)
{
    // F 0 pushes the same point again and again: every piece has no length.
    pen_turtle(0, 0, flag::line_curve);
    for (int i = 0; i < 6; i++) {
        move_and_frame(0, 0);
        EXPECT_TRUE(all_dabs_finite());
    }
    pen_set_up(0);
    take();
    EXPECT_GT(dabs.dab_total, 0);
    EXPECT_TRUE(all_dabs_finite());
}

TEST_F(trails, a_label_is_stamped_once_in_the_pen_colour)
{
    turtle_init(-20, 30, 0, 0, 0);
    turtle_count = 1;
    pen_color(0, 0.5, 0.25, 1);
    ASSERT_EQ(stamp_text(0, "hello"), 0);
    take();
    ASSERT_TRUE(marks.has_label);
    EXPECT_TRUE(drew);
    EXPECT_STREQ(marks.label, "hello");
    expect_near_point(marks.label_at, -20, 30);
    expect_color(marks.label_color, {0.5, 0.25, 1});
    EXPECT_EQ(turtles[0].label[0], '\0');
    take();
    EXPECT_FALSE(marks.has_label);
    EXPECT_FALSE(drew);
}
