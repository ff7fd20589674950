// The floor's kept marks: every mark on the floor since its last repaint,
// oldest first, each with its owner, so that one owner's drawings can leave
// the floor and the floor be drawn again from the marks that remain. Kept as
// their bytes (record/mark_codec.h) in chunks of KEPT_CHUNK_BYTES, which a
// million marks fill to about a hundred megabytes (bench/run kept-marks),
// each with the box of floor pixels it can touch (sim/floor_tiles.h). A chunk knows
// which turtle slots and which tiles its marks have, so an erase rewrites
// only the chunks that hold the erased owners' marks, and drawing again only
// what an erase uncovered reads only the chunks that touch it.
// Past KEPT_MARKS_MAX marks the oldest tenth of them go: whoever draws
// the floor merges them into an unowned base layer first, which only a
// repaint of the floor clears. Plain data of one thread (the frame's).
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "sim/floor_tiles.h"
#include "sim/trails.h"

constexpr size_t KEPT_MARKS_MAX = 1000000;
constexpr size_t KEPT_CHUNK_BYTES = size_t(1) << 20;

using mark_visitor = std::function<void(const owned_marks&)>;

class kept_marks {
public:
    // At most `limit` marks (tests keep fewer), a tenth of them merged at a time.
    explicit kept_marks(size_t limit = KEPT_MARKS_MAX) { keep_at_most(limit); }
    void keep_at_most(size_t limit)
    {
        most = limit;
        merged = std::max<size_t>(1, limit / 10);
    }

    // The floor was repainted: nothing is kept.
    void clear();
    void add(const owned_marks& marks);
    // Takes the marks of these owners away; how many went. The tiles they
    // could touch are added to `uncovered`.
    size_t erase(std::span<const mark_owner> owners, tile_set& uncovered);
    // Every kept mark, oldest first.
    void visit(const mark_visitor& visitor) const;
    // Every kept mark that can touch a pixel of the box, oldest first.
    void visit_touching(floor_box box, const mark_visitor& visitor) const;
    // Past the limit: the oldest tenth of it, oldest first, to be merged into
    // the base layer, and then no longer kept. False when the marks are
    // within the limit (nothing is visited).
    bool merge_oldest(const mark_visitor& visitor);

    size_t size() const { return count; }
    bool past_limit() const { return count > most; }
    size_t bytes_held() const; // the chunks' memory

private:
    struct chunk {
        std::vector<uint8_t> bytes;
        uint64_t slots = 0; // bit tid % 64 for each owner it holds marks of
        tile_set tiles;     // every tile its marks can touch
    };

    size_t most = 0, merged = 0;
    std::deque<chunk> chunks;
    size_t front_offset = 0; // bytes of the first chunk already merged away
    size_t count = 0;
    std::vector<uint8_t> scratch;

    void append(chunk& to, mark_owner owner, floor_box box, const uint8_t* bytes, size_t length);
    chunk& chunk_with_room(size_t length);
};
