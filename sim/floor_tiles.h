// The floor image in square tiles, so that an erase repaints only the part of
// the floor its marks covered: the box of pixels a floor mark can touch
// (every pixel the display draws for it, with a margin for how the
// rasterizer rounds), sets of tiles, and the few boxes that cover a set.
// Plain values, GL-free; the floor is one pixel a field unit.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "sim/trails.h"

constexpr int FLOOR_PIXELS = static_cast<int>(field_max - field_min);
constexpr int FLOOR_TILE_PIXELS = 16;
constexpr int FLOOR_TILES_ACROSS = FLOOR_PIXELS / FLOOR_TILE_PIXELS;

// The bitmap font labels are drawn in (helvetica 12): no glyph is wider, and
// none reaches further below or above the baseline, than this many pixels
// (tests/display checks the toolkit's table against them).
constexpr int LABEL_GLYPH_WIDTH_MOST = 12;
constexpr int LABEL_BELOW_BASELINE = 4;
constexpr int LABEL_ABOVE_BASELINE = 12;

// Pixels x0..x1 across and y0..y1 up (GL's window rows, bottom first),
// inclusive, within the floor.
struct floor_box {
    uint16_t x0, y0, x1, y1;

    bool operator==(const floor_box&) const = default;
};

constexpr floor_box WHOLE_FLOOR = {0, 0, FLOOR_PIXELS - 1, FLOOR_PIXELS - 1};

// Bit x + y * FLOOR_TILES_ACROSS for the tile in column x, row y.
using tile_set = std::bitset<FLOOR_TILES_ACROSS * FLOOR_TILES_ACROSS>;

// The most boxes a set is covered by before it is covered by its bounding one.
constexpr int MOST_TILE_BOXES = 8;

struct tile_boxes {
    int count;
    std::array<floor_box, MOST_TILE_BOXES> boxes;
};

// The pixels that the marks' pieces, dabs and label can touch; a mark off
// the floor gets the edge pixels nearest to it (never none: the box is only
// ever too big), a mark with a coordinate that is no number all of them.
floor_box mark_box(const floor_marks& marks);

bool boxes_meet(floor_box a, floor_box b);
// Every tile that holds a pixel of the box.
void tile_set_add(tile_set& set, floor_box box);

// Disjoint boxes of whole tiles that cover exactly the set's tiles (runs of
// a row, and rows of equal runs stacked), or, past MOST_TILE_BOXES of them,
// the one box around them all; none for an empty set.
tile_boxes tile_set_boxes(const tile_set& set);
