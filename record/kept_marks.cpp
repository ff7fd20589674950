// The kept marks (see kept_marks.h). Each mark is its length, a
// variable-length integer, its box (four 16-bit numbers, low byte first),
// then its bytes; a mark never spans two chunks.
#include "record/kept_marks.h"

#include <algorithm>

#include "record/byte_codec.h"
#include "record/frame_codec.h"
#include "record/mark_codec.h"

namespace {

// Holds floor marks in encoded form, oldest first, in a row of chunks. New marks go into the last
// chunk, merge_oldest hands marks from the front to a visitor and drops them, and erase rewrites
// the chunks that may hold a given owner. Each chunk's slot bits and tiles may name more than it
// still holds but never less, so a chunk without a match is skipped unread. front_offset tells
// where the first chunk's remaining marks begin.
constexpr size_t BOX_BYTES = 8;

// Slots 64 apart share a bit, as 3 and 67 do, so a set bit means only that a chunk may hold the
// owner; erase still compares the owners themselves.
uint64_t slot_bit(int32_t tid)
{
    return uint64_t(1) << (static_cast<uint32_t>(tid) % 64);
}

// Reads the marks of one chunk from `offset` on; `each` gets the box and
// the bytes of every mark and says whether to go on.
template <typename Each>
void walk(const std::vector<uint8_t>& bytes, size_t offset, Each each)
{
    const uint8_t* at = bytes.data() + offset;
    const uint8_t* end = bytes.data() + bytes.size();
    while (at < end) {
        byte_reader r(at, static_cast<size_t>(end - at));
        const size_t length = static_cast<size_t>(r.uvar());
        const uint8_t* box = r.position();
        // The box's size is checked first so that the subtraction cannot wrap round. With 20 bytes
        // left after the length, a mark may have at most 12.
        if (!r.ok() || static_cast<size_t>(end - box) < BOX_BYTES || length > static_cast<size_t>(end - box) - BOX_BYTES)
            return;
        const auto u16 = [box](int i) { return static_cast<uint16_t>(box[2 * i] | box[2 * i + 1] << 8); };
        const uint8_t* body = box + BOX_BYTES;
        if (!each(floor_box{u16(0), u16(1), u16(2), u16(3)}, body, length))
            return;
        at = body + length;
    }
}

// Shared by all visits: the next mark decoded overwrites it, so a visitor must not start another
// visit while it still uses its mark.
owned_marks decoded; // the mark being visited

bool decode(const uint8_t* at, size_t length)
{
    byte_reader r(at, length);
    return decode_mark(r, RECORDING_VERSION, decoded);
}

// Reads just the start of an encoded mark, which spares erase the full decoding. It relies on the
// tid's byte and the generation coming first there.
mark_owner owner_of(const uint8_t* at, size_t length)
{
    byte_reader r(at, length);
    const int32_t tid = r.u8();
    return {tid, static_cast<uint32_t>(r.uvar())};
}

} // namespace

void kept_marks::clear()
{
    chunks.clear();
    front_offset = 0;
    count = 0;
}

kept_marks::chunk& kept_marks::chunk_with_room(size_t length)
{
    // A mark longer than KEPT_CHUNK_BYTES gets a chunk of its own, reserved at the mark's size.
    if (chunks.empty() || chunks.back().bytes.size() + length > KEPT_CHUNK_BYTES) {
        chunks.emplace_back();
        chunks.back().bytes.reserve(std::max(KEPT_CHUNK_BYTES, length));
    }
    return chunks.back();
}

void kept_marks::append(chunk& to, mark_owner owner, floor_box box, const uint8_t* bytes, size_t length)
{
    byte_writer(to.bytes).uvar(length);
    for (uint16_t v : {box.x0, box.y0, box.x1, box.y1})
        to.bytes.insert(to.bytes.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    to.bytes.insert(to.bytes.end(), bytes, bytes + length);
    to.slots |= slot_bit(owner.tid);
    tile_set_add(to.tiles, box);
}

void kept_marks::add(const owned_marks& marks)
{
    scratch.clear();
    byte_writer w(scratch);
    encode_mark(w, marks);
    // The length's bytes, at most ten, and the box's.
    chunk& to = chunk_with_room(scratch.size() + 10 + BOX_BYTES);
    append(to, marks.owner, mark_box(marks.marks), scratch.data(), scratch.size());
    count++;
}

size_t kept_marks::erase(std::span<const mark_owner> owners, tile_set& uncovered)
{
    uint64_t erased_slots = 0;
    for (const mark_owner& o : owners)
        erased_slots |= slot_bit(o.tid);
    size_t gone = 0;
    for (size_t c = 0; c < chunks.size(); c++) {
        chunk& old = chunks[c];
        if ((old.slots & erased_slots) == 0)
            continue;
        chunk kept_part;
        // The first chunk is read from front_offset on, or marks already merged would be kept
        // again and no longer agree with the count.
        walk(old.bytes, c == 0 ? front_offset : 0, [&](floor_box box, const uint8_t* at, size_t length) {
            const mark_owner owner = owner_of(at, length);
            if (std::find(owners.begin(), owners.end(), owner) == owners.end()) {
                append(kept_part, owner, box, at, length);
            } else {
                tile_set_add(uncovered, box);
                gone++;
            }
            return true;
        });
        if (c == 0)
            front_offset = 0;
        // The last chunk takes the new marks: it keeps its room for them.
        if (c + 1 == chunks.size())
            kept_part.bytes.reserve(KEPT_CHUNK_BYTES);
        else
            kept_part.bytes.shrink_to_fit();
        old = std::move(kept_part);
    }
    // Goes last, because the loop above finds chunks by index and treats the first and the last
    // differently.
    std::erase_if(chunks, [](const chunk& c) { return c.bytes.empty(); });
    count -= gone;
    return gone;
}

void kept_marks::visit(const mark_visitor& visitor) const
{
    visit_touching(WHOLE_FLOOR, visitor);
}

void kept_marks::visit_touching(floor_box box, const mark_visitor& visitor) const
{
    tile_set under;
    tile_set_add(under, box);
    for (size_t c = 0; c < chunks.size(); c++) {
        // The tiles are a coarse test for the whole chunk; boxes_meet then decides for each mark,
        // before the costlier decoding.
        if ((chunks[c].tiles & under).none())
            continue;
        walk(chunks[c].bytes, c == 0 ? front_offset : 0, [&](floor_box at_box, const uint8_t* at, size_t length) {
            if (boxes_meet(box, at_box) && decode(at, length))
                visitor(decoded);
            return true;
        });
    }
}

bool kept_marks::merge_oldest(const mark_visitor& visitor)
{
    if (!past_limit())
        return false;
    size_t left = merged;
    while (left > 0 && !chunks.empty()) {
        std::vector<uint8_t>& first = chunks.front().bytes;
        walk(first, front_offset, [&](floor_box, const uint8_t* at, size_t length) {
            if (left == 0)
                return false;
            // A mark that cannot be decoded is not shown, but it is still passed over and counted
            // off.
            if (decode(at, length))
                visitor(decoded);
            // Merged bytes stay in memory until the chunk is used up and removed as a whole.
            front_offset = static_cast<size_t>(at + length - first.data());
            left--;
            count--;
            return true;
        });
        if (front_offset == first.size()) {
            chunks.pop_front();
            front_offset = 0;
        }
    }
    return true;
}

size_t kept_marks::bytes_held() const
{
    size_t total = 0;
    // Adds up capacity, not size, so room reserved but not yet filled counts too.
    for (const chunk& c : chunks)
        total += c.bytes.capacity();
    return total;
}
