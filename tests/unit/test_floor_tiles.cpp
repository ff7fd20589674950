// Floor tiles: a mark's box holds every pixel its pieces, dabs and label
// reach, with the margin; the boxes of a tile set cover exactly its tiles.
#include "sim/floor_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

floor_marks blank()
{
    floor_marks m;
    std::memset(&m, 0, sizeof m);
    return m;
}

floor_marks piece(piece_kind kind, double size, std::initializer_list<point> corners)
{
    floor_marks m = blank();
    m.piece = kind;
    m.piece_size = size;
    for (point p : corners)
        m.corners[m.corner_count++] = {p, {1, 1, 1}};
    return m;
}

// The floor pixel of field coordinate v.
uint16_t px(double v)
{
    return static_cast<uint16_t>(std::floor(v - field_min));
}

void expect_box(const floor_marks& m, floor_box want, const char* what)
{
    const floor_box got = mark_box(m);
    EXPECT_EQ((std::array{got.x0, got.y0, got.x1, got.y1}), (std::array{want.x0, want.y0, want.x1, want.y1})) << what;
}

tile_set covered_by(const tile_boxes& boxes)
{
    tile_set covered;
    for (int i = 0; i < boxes.count; i++) {
        tile_set part;
        tile_set_add(part, boxes.boxes[static_cast<size_t>(i)]);
        EXPECT_TRUE((covered & part).none()) << "boxes overlap";
        covered |= part;
    }
    return covered;
}

} // namespace

TEST(floor_tiles, a_marks_box_reaches_as_far_as_its_widest_pixel)
{
    // A line's half width, a point's half size and the margin of two pixels;
    // a polygon has no width.
    expect_box(piece(piece_kind::line, 10, {{-100, 3}, {-40, 3.5}}), {px(-107), px(-4), px(-33), px(10.5)},
               "line of width 10");
    expect_box(piece(piece_kind::point, 6, {{-161, 95}}), {px(-166), px(90), px(-156), px(100)}, "point of size 6");
    expect_box(piece(piece_kind::polygon, 50, {{-30, -30}, {29, -30}, {0, 29.5}}), {px(-32), px(-32), px(31), px(31.5)},
               "polygon");
    expect_box(piece(piece_kind::line, 1, {{-300, -300}, {400, 900}}), WHOLE_FLOOR, "off the floor: its edges");

    floor_marks label = blank();
    label.has_label = true;
    label.label_at = {0, 0};
    std::snprintf(label.label, sizeof label.label, "abc");
    expect_box(label, {px(-2), px(-6), px(3 * LABEL_GLYPH_WIDTH_MOST + 2), px(14)}, "label");

    // A brush stroke: the dabs of its curve call, each as wide as its width.
    floor_marks brush = blank();
    brush.curve = curve_call::straight;
    brush.curve_points[0] = {-60, -60};
    brush.curve_points[1] = {-10, -60};
    brush.curve_widths[0] = brush.curve_widths[1] = 12;
    mark_dabs dabs;
    curve_stamp(brush, dabs);
    ASSERT_GT(dabs.dab_total, 0);
    double x0 = 1e9, x1 = -1e9;
    for (int i = 0; i < dabs.dab_total; i++) {
        const dab& d = dabs.dabs[static_cast<size_t>(i)];
        x0 = std::min(x0, d.x - d.size / 2);
        x1 = std::max(x1, d.x + d.size / 2);
    }
    const floor_box b = mark_box(brush);
    EXPECT_EQ(b.x0, px(x0 - 2));
    EXPECT_EQ(b.x1, px(x1 + 2));

    expect_box(piece(piece_kind::line, 1, {{NAN, 0}, {1, 1}}), WHOLE_FLOOR, "NaN corner");
    expect_box(piece(piece_kind::line, INFINITY, {{0, 0}, {1, 1}}), WHOLE_FLOOR, "endless width");
    EXPECT_TRUE(boxes_meet({10, 10, 20, 20}, {20, 0, 30, 10}));
    EXPECT_FALSE(boxes_meet({10, 10, 20, 20}, {21, 0, 30, 30}));
}

TEST(floor_tiles, boxes_cover_exactly_the_sets_tiles_until_there_are_too_many)
{
    EXPECT_EQ(tile_set_boxes(tile_set{}).count, 0);

    // An L of tiles: a column and a row, two boxes of whole tiles.
    tile_set l;
    const uint16_t T = FLOOR_TILE_PIXELS;
    tile_set_add(l, {2 * T, 3 * T, 2 * T + 1, 9 * T});
    tile_set_add(l, {3 * T + 5, 3 * T, 7 * T, 3 * T + 2});
    const tile_boxes r = tile_set_boxes(l);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(covered_by(r), l);
    for (int i = 0; i < r.count; i++) {
        const floor_box& b = r.boxes[static_cast<size_t>(i)];
        EXPECT_EQ((std::array{b.x0 % T, b.y0 % T, (b.x1 + 1) % T, (b.y1 + 1) % T}), (std::array{0, 0, 0, 0}));
    }

    // Random sets: always disjoint and exact, or past the limit one box around all.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, FLOOR_PIXELS - 80), size(0, 70);
    for (int round = 0; round < 200; round++) {
        tile_set set;
        const int blobs = 1 + round % 5;
        for (int b = 0; b < blobs; b++) {
            const int x = place(random), y = place(random);
            tile_set_add(set, {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + size(random)),
                               static_cast<uint16_t>(y + size(random))});
        }
        const tile_boxes boxes = tile_set_boxes(set);
        ASSERT_GE(boxes.count, 1);
        const tile_set covered = covered_by(boxes);
        ASSERT_TRUE((set & ~covered).none()) << round; // every tile covered
        if (boxes.count > 1) {
            ASSERT_EQ(covered, set) << round;
        }
    }

    tile_set checkers;
    for (size_t i = 0; i < checkers.size(); i++)
        if ((i % FLOOR_TILES_ACROSS + i / FLOOR_TILES_ACROSS) % 2 == 0)
            checkers.set(i);
    const tile_boxes around = tile_set_boxes(checkers);
    ASSERT_EQ(around.count, 1);
    EXPECT_EQ(around.boxes[0], WHOLE_FLOOR);
}
