// The turtle sweep's bytes (see step_codec.h).
#include "record/step_codec.h"

#include "record/value_codec.h"

namespace {

// How a drawn turtle differs from the same slot at the end of the frame.
namespace drawn_bit {
constexpr uint64_t place_before = 0x1; // x, y and head as at the end of the frame before
// A set bit means the value follows the mask in the bytes; a clear one means the reader takes it
// from the slot itself. The numbers are part of the recording's format, so changing one would make
// existing recordings read wrong.
constexpr uint64_t x = 0x2;
constexpr uint64_t y = 0x4;
constexpr uint64_t head = 0x8;
constexpr uint64_t ttl = 0x10;
constexpr uint64_t score = 0x20;
constexpr uint64_t ncoin = 0x40;
constexpr uint64_t team = 0x80;
constexpr uint64_t flags = 0x100;
constexpr uint64_t eye = 0x200;
constexpr uint64_t radar = 0x400;
} // namespace drawn_bit

// Where a sight-line target stood when it was drawn.
enum target_place : uint8_t { at_end = 0, at_before = 1, given = 2 };

// The drawing calls of the first version, and the step part each drew.
enum class drawing_call : uint8_t { bullet, bullet_stop, turtle, explosion, turtle_end, blast };
// Indexed by a call's code, so its order must match drawing_call. The 0 stands at turtle_end,
// which draws nothing and returns before its part is looked up.
constexpr std::array<uint32_t, 6> CALL_PARTS = {step_part::bullet, step_part::bullet_stop, step_part::turtle,
                                                step_part::explosion, 0, step_part::blast};

// A tid may be -1 for no turtle, or any number a file holds, so this is asked before one indexes a
// turtle table.
bool is_slot(int32_t tid)
{
    return tid >= 0 && tid < MAX_TURTLE;
}

point place(const scene_turtle& t)
{
    return {t.x, t.y};
}

// Writes one frame's sweep against two tables of turtles, the end of this frame and the end of the
// one before. Its order of fields is the format: step_reader must read the same fields in the same
// order.
class step_writer {
public:
    step_writer(byte_writer& out, const frame_scene& n, const slot_states& b) : w(out), now(n), before(b) {}

    void steps()
    {
        w.uvar(static_cast<uint64_t>(now.step_count));
        for (int k = 0; k < now.step_count; k++) {
            const scene_step& s = now.steps[k];
            w.u8(static_cast<uint8_t>(s.tid));
            w.uvar(s.parts);
            if (s.parts & step_part::bullet)
                put_point(w, s.bullet);
            if (s.parts & step_part::bullet_stop)
                put_point(w, s.bullet_stop);
            if (s.parts & step_part::turtle)
                drawn(s.tid, s.turtle);
            // An explosion has no value to write here: its bit in the parts is all the record
            // holds of it.
            if (s.parts & step_part::blast) {
                put_point(w, s.blast);
                w.f64(s.blast_alpha);
            }
        }
    }

private:
    byte_writer& w;
    const frame_scene& now;
    const slot_states& before;

    // Writes the tid, a tag and, only when neither table has the target at this very place, the
    // point. A target outside the slots gets its point in full, since there is no slot to look it
    // up in.
    void target(int32_t tid, point at)
    {
        w.svar(tid);
        if (is_slot(tid) && same(at, place(now.turtles[tid]))) {
            w.u8(at_end);
        } else if (is_slot(tid) && same(at, place(before[tid]))) {
            w.u8(at_before);
        } else {
            w.u8(given);
            put_point(w, at);
        }
    }

    void drawn(int tid, const drawn_turtle& d)
    {
        const scene_turtle& end = now.turtles[tid];
        const scene_turtle& was = before[tid];
        uint64_t m = 0;
        // Matching the end of the frame wins, as it needs no bit at all. With the end at x 5 and
        // the frame before at x 4, y and head unchanged, a turtle drawn at x 4 sets 0x1 and writes
        // no doubles; drawn at x 4.5 it sets 0x2 and writes x alone.
        const bool place_as_end = same(d.x, end.x) && same(d.y, end.y) && same(d.head, end.head);
        if (!place_as_end && same(d.x, was.x) && same(d.y, was.y) && same(d.head, was.head)) {
            m |= drawn_bit::place_before;
        } else {
            m |= !same(d.x, end.x) ? drawn_bit::x : 0;
            m |= !same(d.y, end.y) ? drawn_bit::y : 0;
            m |= !same(d.head, end.head) ? drawn_bit::head : 0;
        }
        m |= d.ttl != end.ttl ? drawn_bit::ttl : 0;
        m |= d.score != end.score ? drawn_bit::score : 0;
        m |= d.ncoin != end.ncoin ? drawn_bit::ncoin : 0;
        m |= d.team != end.team ? drawn_bit::team : 0;
        m |= d.flags != end.flags ? drawn_bit::flags : 0;
        // Targets are not compared with the slot: the bit only says that there is one, and
        // target() then finds the short form for its place.
        m |= d.eye >= 0 ? drawn_bit::eye : 0;
        m |= d.radar >= 0 ? drawn_bit::radar : 0;
        w.uvar(m);
        if (m & drawn_bit::x)
            w.f64(d.x);
        if (m & drawn_bit::y)
            w.f64(d.y);
        if (m & drawn_bit::head)
            w.f64(d.head);
        if (m & drawn_bit::ttl)
            w.svar(d.ttl);
        if (m & drawn_bit::score)
            w.svar(d.score);
        if (m & drawn_bit::ncoin)
            w.svar(d.ncoin);
        if (m & drawn_bit::team)
            w.svar(d.team);
        if (m & drawn_bit::flags)
            w.uvar(d.flags);
        if (m & drawn_bit::eye)
            target(d.eye, d.eye_at);
        if (m & drawn_bit::radar)
            target(d.radar, d.radar_at);
    }
};

class step_reader {
public:
    step_reader(byte_reader& in, frame_scene& s, const slot_states& b) : r(in), state(s), before(b) {}

    bool steps()
    {
        const uint64_t count = r.uvar();
        if (count > MAX_TURTLE)
            return false;
        state.step_count = static_cast<int32_t>(count);
        for (int k = 0; k < state.step_count; k++) {
            scene_step& s = state.steps[k];
            s = scene_step{};
            s.tid = r.u8();
            const uint64_t parts = r.uvar();
            // The explosion is over a drawn turtle.
            if (!is_slot(s.tid) || (parts & ~uint64_t{step_part::all}) != 0 ||
                ((parts & step_part::explosion) && !(parts & step_part::turtle)))
                return false;
            s.parts = static_cast<uint32_t>(parts);
            if (s.parts & step_part::bullet)
                s.bullet = get_point(r);
            if (s.parts & step_part::bullet_stop)
                s.bullet_stop = get_point(r);
            if ((s.parts & step_part::turtle) && !drawn(s.tid, s.turtle))
                return false;
            if (s.parts & step_part::blast) {
                s.blast = get_point(r);
                s.blast_alpha = r.f64();
            }
        }
        // Single reads are not checked; a record that ran out is caught here. After false the
        // state may be partly filled.
        return r.ok();
    }

    bool drawing_calls()
    {
        // A turtle sweep made at most six calls per slot.
        const uint64_t count = r.uvar();
        if (count > 6 * MAX_TURTLE)
            return false;
        state.step_count = 0;
        for (uint64_t k = 0; k < count; k++)
            if (!drawing_call_step())
                return false;
        return r.ok();
    }

private:
    byte_reader& r;
    frame_scene& state;
    const slot_states& before;

    // A tag that points to a table is refused unless the tid is a slot; a given point is taken
    // with any tid.
    bool target(int32_t& tid, point& at)
    {
        tid = get_int(r);
        const uint8_t where = r.u8();
        if (where == at_end && is_slot(tid))
            at = place(state.turtles[tid]);
        else if (where == at_before && is_slot(tid))
            at = place(before[tid]);
        else if (where == given)
            at = get_point(r);
        else
            return false;
        return true;
    }

    bool drawn(int tid, drawn_turtle& d)
    {
        const scene_turtle& end = state.turtles[tid];
        const uint64_t m = r.uvar();
        // Only place and heading can come from the frame before; ttl, score and the rest fall back
        // to the end of this frame even with place_before set.
        const scene_turtle& at = (m & drawn_bit::place_before) ? before[tid] : end;
        d.x = (m & drawn_bit::x) ? r.f64() : at.x;
        d.y = (m & drawn_bit::y) ? r.f64() : at.y;
        d.head = (m & drawn_bit::head) ? r.f64() : at.head;
        d.ttl = (m & drawn_bit::ttl) ? get_int(r) : end.ttl;
        d.score = (m & drawn_bit::score) ? get_int(r) : end.score;
        d.ncoin = (m & drawn_bit::ncoin) ? get_int(r) : end.ncoin;
        d.team = (m & drawn_bit::team) ? get_int(r) : end.team;
        d.flags = (m & drawn_bit::flags) ? static_cast<uint32_t>(r.uvar()) : end.flags;
        // No target unless its bit is set: the writer sets it for tids from 0 up, so "none" comes
        // back as -1 without being stored.
        d.eye = -1;
        d.radar = -1;
        d.eye_at = d.radar_at = {0, 0};
        if ((m & drawn_bit::eye) && !target(d.eye, d.eye_at))
            return false;
        if ((m & drawn_bit::radar) && !target(d.radar, d.radar_at))
            return false;
        return true;
    }

    // The step that the part goes into: the last one, when the part comes
    // after all of its parts and belongs to the same turtle; else a new one.
    scene_step* step_for(uint32_t part, int32_t tid)
    {
        if (state.step_count > 0) {
            scene_step& last = state.steps[state.step_count - 1];
            // A single bit is greater than all lower bits together, so less-than means every part
            // so far comes earlier: parts 0x1 and 0x2 make 3, and 0x4 may follow, but a second 0x2
            // may not.
            const bool later = last.parts < part; // the parts' bits are in drawing order
            // Calls that name no turtle pass -1 and fit either way: a bullet opens a step with tid
            // -1, a turtle call for slot 7 then joins it and gives it the 7, and a later blast
            // joins without changing that.
            const bool same_turtle = tid < 0 || last.tid < 0 || last.tid == tid;
            if (later && same_turtle) {
                if (tid >= 0)
                    last.tid = tid;
                return &last;
            }
        }
        // Up to six calls per slot are let in, so calls that do not merge could otherwise outrun
        // the table.
        if (state.step_count == MAX_TURTLE)
            return nullptr;
        scene_step& made = state.steps[state.step_count++];
        made = scene_step{};
        made.tid = tid;
        return &made;
    }

    bool drawing_call_step()
    {
        const uint8_t code = r.u8();
        if (code >= CALL_PARTS.size())
            return false;
        const auto call = static_cast<drawing_call>(code);
        const bool names_turtle = call == drawing_call::turtle || call == drawing_call::explosion ||
                                  call == drawing_call::turtle_end;
        const int32_t tid = names_turtle ? r.u8() : -1;
        if (names_turtle && !is_slot(tid))
            return false;
        // The end of the turtle's drawing, which a step knows of itself.
        if (call == drawing_call::turtle_end)
            return true;
        const uint32_t part = CALL_PARTS[code];
        scene_step* s = step_for(part, tid);
        // An explosion is over the turtle drawn just before it.
        if (!s || (call == drawing_call::explosion && !(s->parts & step_part::turtle)))
            return false;
        s->parts |= part;
        switch (call) {
        case drawing_call::bullet:
            s->bullet = get_point(r);
            break;
        case drawing_call::bullet_stop:
            s->bullet_stop = get_point(r);
            break;
        case drawing_call::turtle:
            return drawn(tid, s->turtle);
        case drawing_call::blast:
            s->blast = get_point(r);
            s->blast_alpha = r.f64();
            break;
        case drawing_call::explosion:
        case drawing_call::turtle_end:
            break;
        }
        return true;
    }
};

} // namespace

void encode_steps(byte_writer& w, const frame_scene& now, const slot_states& before)
{
    step_writer(w, now, before).steps();
}

bool decode_steps(byte_reader& r, frame_scene& state, const slot_states& before)
{
    return step_reader(r, state, before).steps();
}

bool decode_drawing_calls(byte_reader& r, frame_scene& state, const slot_states& before)
{
    return step_reader(r, state, before).drawing_calls();
}
