// The kept marks (see kept_marks.h). Each mark is its length, a
// variable-length integer, then its bytes; a mark never spans two chunks.
#include "record/kept_marks.h"

#include <algorithm>

#include "record/byte_codec.h"
#include "record/frame_codec.h"
#include "record/mark_codec.h"

namespace {

// Reads the marks of one chunk from `offset` on; `each` gets the bytes of
// every mark and says whether to go on.
template <typename Each>
void walk(const std::vector<uint8_t>& chunk, size_t offset, Each each)
{
    const uint8_t* at = chunk.data() + offset;
    const uint8_t* end = chunk.data() + chunk.size();
    while (at < end) {
        byte_reader r(at, static_cast<size_t>(end - at));
        const size_t length = static_cast<size_t>(r.uvar());
        const uint8_t* body = r.position();
        if (!r.ok() || length > static_cast<size_t>(end - body) || !each(body, length))
            return;
        at = body + length;
    }
}

owned_marks decoded; // the mark being visited

bool decode(const uint8_t* at, size_t length)
{
    byte_reader r(at, length);
    return decode_mark(r, RECORDING_VERSION, decoded);
}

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

void kept_marks::append(const uint8_t* bytes, size_t length)
{
    length_bytes.clear();
    byte_writer(length_bytes).uvar(length);
    const size_t needed = length_bytes.size() + length;
    if (chunks.empty() || chunks.back().size() + needed > KEPT_CHUNK_BYTES) {
        chunks.emplace_back();
        chunks.back().reserve(std::max(KEPT_CHUNK_BYTES, needed));
    }
    std::vector<uint8_t>& last = chunks.back();
    last.insert(last.end(), length_bytes.begin(), length_bytes.end());
    last.insert(last.end(), bytes, bytes + length);
    count++;
}

void kept_marks::add(const owned_marks& marks)
{
    scratch.clear();
    byte_writer w(scratch);
    encode_mark(w, marks);
    append(scratch.data(), scratch.size());
}

size_t kept_marks::erase(std::span<const mark_owner> owners)
{
    if (owners.empty() || count == 0)
        return 0;
    std::deque<std::vector<uint8_t>> old;
    old.swap(chunks);
    const size_t before = count;
    const size_t offset = front_offset;
    front_offset = 0;
    count = 0;
    for (size_t c = 0; c < old.size(); c++) {
        walk(old[c], c == 0 ? offset : 0, [&](const uint8_t* at, size_t length) {
            if (std::find(owners.begin(), owners.end(), owner_of(at, length)) == owners.end())
                append(at, length);
            return true;
        });
        std::vector<uint8_t>().swap(old[c]); // given back as it goes: the copy never doubles the memory
    }
    return before - count;
}

void kept_marks::visit(const mark_visitor& visitor) const
{
    for (size_t c = 0; c < chunks.size(); c++)
        walk(chunks[c], c == 0 ? front_offset : 0, [&visitor](const uint8_t* at, size_t length) {
            if (decode(at, length))
                visitor(decoded);
            return true;
        });
}

bool kept_marks::merge_oldest(const mark_visitor& visitor)
{
    if (count <= most)
        return false;
    size_t left = merged;
    while (left > 0 && !chunks.empty()) {
        std::vector<uint8_t>& first = chunks.front();
        walk(first, front_offset, [&](const uint8_t* at, size_t length) {
            if (left == 0)
                return false;
            if (decode(at, length))
                visitor(decoded);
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
    for (const std::vector<uint8_t>& c : chunks)
        total += c.capacity();
    return total;
}
