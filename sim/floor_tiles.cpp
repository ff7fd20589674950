// Floor tiles (see floor_tiles.h). A mark's box is grown by a margin beyond
// its half widths: wide lines, big points and bitmaps are placed by rounding
// window coordinates, which moves an edge by up to a pixel.
#include "sim/floor_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double MARGIN = 2;

// The box in field units as it grows, empty until something is added.
struct growing_box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool unplaced = false; // a coordinate or size that is no number

    // The square of half side `half` around field point (x, y).
    void add(double x, double y, double half)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(half))
            unplaced = true;
        x0 = std::min(x0, x - half);
        y0 = std::min(y0, y - half);
        x1 = std::max(x1, x + half);
        y1 = std::max(y1, y + half);
    }
};

// The floor pixel that field coordinate v falls in, or the nearest.
uint16_t pixel_of(double v)
{
    return static_cast<uint16_t>(std::clamp(std::floor(v - field_min), 0.0, double(FLOOR_PIXELS - 1)));
}

void add_piece(growing_box& box, const floor_marks& m)
{
    const double half = (m.piece == piece_kind::polygon ? 0 : std::fabs(m.piece_size) / 2) + MARGIN;
    for (int i = 0; i < m.corner_count && i < MAX_POLYGON_CORNERS; i++)
        box.add(m.corners[i].at.x, m.corners[i].at.y, half);
}

void add_dabs(growing_box& box, const floor_marks& m)
{
    thread_local mark_dabs stamped;
    curve_stamp(m, stamped);
    for (int i = 0; i < stamped.dab_total; i++) {
        const dab& d = stamped.dabs[static_cast<size_t>(i)];
        box.add(d.x, d.y, std::fabs(d.size) / 2 + MARGIN);
    }
}

void add_label(growing_box& box, const floor_marks& m)
{
    const size_t length = strnlen(m.label, LABEL_SIZE);
    const point at = m.label_at;
    box.add(at.x - MARGIN, at.y - LABEL_BELOW_BASELINE - MARGIN, 0);
    box.add(at.x + static_cast<double>(length) * LABEL_GLYPH_WIDTH_MOST + MARGIN,
            at.y + LABEL_ABOVE_BASELINE + MARGIN, 0);
}

} // namespace

floor_box mark_box(const floor_marks& marks)
{
    growing_box box;
    if (marks.piece != piece_kind::none)
        add_piece(box, marks);
    if (marks.curve != curve_call::none)
        add_dabs(box, marks);
    if (marks.has_label)
        add_label(box, marks);
    if (box.unplaced || !(box.x0 <= box.x1 && box.y0 <= box.y1))
        return WHOLE_FLOOR;
    return {pixel_of(box.x0), pixel_of(box.y0), pixel_of(box.x1), pixel_of(box.y1)};
}

bool boxes_meet(floor_box a, floor_box b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

void tile_set_add(tile_set& set, floor_box box)
{
    for (int y = box.y0 / FLOOR_TILE_PIXELS; y <= box.y1 / FLOOR_TILE_PIXELS; y++)
        for (int x = box.x0 / FLOOR_TILE_PIXELS; x <= box.x1 / FLOOR_TILE_PIXELS; x++)
            set.set(static_cast<size_t>(x + y * FLOOR_TILES_ACROSS));
}

tile_boxes tile_set_boxes(const tile_set& set)
{
    tile_boxes out{};
    if (set.none())
        return out;
    struct run {
        int x0, x1, y0, y1; // tiles, inclusive
    };
    // At most every other tile of a row starts a run.
    std::array<run, FLOOR_TILES_ACROSS * FLOOR_TILES_ACROSS / 2> runs{};
    int count = 0;
    run around{FLOOR_TILES_ACROSS, -1, FLOOR_TILES_ACROSS, -1};
    const auto in_set = [&set](int x, int y) { return set.test(static_cast<size_t>(x + y * FLOOR_TILES_ACROSS)); };
    for (int y = 0; y < FLOOR_TILES_ACROSS; y++)
        for (int x = 0; x < FLOOR_TILES_ACROSS; x++) {
            if (!in_set(x, y))
                continue;
            int end = x;
            while (end + 1 < FLOOR_TILES_ACROSS && in_set(end + 1, y))
                end++;
            around = {std::min(around.x0, x), std::max(around.x1, end), std::min(around.y0, y), y};
            // The same run in the row below grows up into this one.
            run* below = nullptr;
            for (int r = 0; r < count; r++) {
                run& b = runs[static_cast<size_t>(r)];
                if (b.x0 == x && b.x1 == end && b.y1 == y - 1)
                    below = &b;
            }
            if (below != nullptr)
                below->y1 = y;
            else
                runs[static_cast<size_t>(count++)] = {x, end, y, y};
            x = end;
        }
    const auto box_of = [](const run& r) {
        return floor_box{static_cast<uint16_t>(r.x0 * FLOOR_TILE_PIXELS), static_cast<uint16_t>(r.y0 * FLOOR_TILE_PIXELS),
                         static_cast<uint16_t>((r.x1 + 1) * FLOOR_TILE_PIXELS - 1),
                         static_cast<uint16_t>((r.y1 + 1) * FLOOR_TILE_PIXELS - 1)};
    };
    if (count > MOST_TILE_BOXES) {
        out.count = 1;
        out.boxes[0] = box_of(around);
        return out;
    }
    out.count = count;
    for (int r = 0; r < count; r++)
        out.boxes[static_cast<size_t>(r)] = box_of(runs[static_cast<size_t>(r)]);
    return out;
}
