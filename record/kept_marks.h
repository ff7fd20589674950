// The floor's kept marks: every mark on the floor since its last repaint,
// oldest first, each with its owner, so that one owner's drawings can leave
// the floor and the floor be drawn again from the marks that remain. Kept as
// their bytes (record/mark_codec.h) in chunks of KEPT_CHUNK_BYTES, which a
// million marks fill to about a hundred megabytes (bench/run kept-marks).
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

#include "sim/trails.h"

constexpr size_t KEPT_MARKS_MAX = 1000000;
constexpr size_t KEPT_CHUNK_BYTES = size_t(1) << 20;

using mark_visitor = std::function<void(const owned_marks&)>;

class kept_marks {
public:
    // At most `limit` marks (tests keep fewer), a tenth of them merged at a time.
    explicit kept_marks(size_t limit = KEPT_MARKS_MAX) : most(limit), merged(std::max<size_t>(1, limit / 10)) {}

    // The floor was repainted: nothing is kept.
    void clear();
    void add(const owned_marks& marks);
    // Takes the marks of these owners away; how many went.
    size_t erase(std::span<const mark_owner> owners);
    // Every kept mark, oldest first.
    void visit(const mark_visitor& visitor) const;
    // Past the limit: the oldest tenth of it, oldest first, to be merged into
    // the base layer, and then no longer kept. False when the marks are
    // within the limit (nothing is visited).
    bool merge_oldest(const mark_visitor& visitor);

    size_t size() const { return count; }
    size_t bytes_held() const; // the chunks' memory

private:
    const size_t most, merged;
    std::deque<std::vector<uint8_t>> chunks;
    size_t front_offset = 0; // bytes of the first chunk already merged away
    size_t count = 0;
    std::vector<uint8_t> scratch, length_bytes;

    void append(const uint8_t* bytes, size_t length);
};
