// Records of a recording (see frame_codec.h). The encoder and the decoder
// walk the sections in the same order; each optional part is announced by a
// bit, each turtle's members by a mask, so unchanged parts cost nothing.
#include "record/frame_codec.h"

#include <cstring>
#include <memory>

#include "record/byte_codec.h"

namespace {

namespace section {
// These bits are part of the file format, shared by the encoder, the decoder and peek_frame.
// Turtles, marks and drawing calls have no bit because each record carries them, if only as a
// count of 0.
constexpr uint64_t key = 0x1;
constexpr uint64_t modes = 0x2;
constexpr uint64_t walls = 0x4;
constexpr uint64_t coins = 0x8;
constexpr uint64_t cards = 0x10;
constexpr uint64_t repaint = 0x20;
} // namespace section

// The members of a turtle slot.
namespace member {
// The values follow the mask in the order of these bits, on both sides. The first seven bits fit
// one byte of a variable-length integer: a turtle that moved and turned has the mask 0x4 | 0x8 |
// 0x10 = 0x1c, one byte, then three doubles. From ttl on the mask takes a second byte.
constexpr uint64_t flags = 0x1;
constexpr uint64_t events = 0x2;
constexpr uint64_t x = 0x4;
constexpr uint64_t y = 0x8;
constexpr uint64_t head = 0x10;
constexpr uint64_t bx = 0x20;
constexpr uint64_t by = 0x40;
constexpr uint64_t ttl = 0x80;
constexpr uint64_t bttf = 0x100;
constexpr uint64_t score = 0x200;
constexpr uint64_t team = 0x400;
constexpr uint64_t ncoin = 0x800;
constexpr uint64_t name = 0x1000;
} // namespace member

// How a drawn turtle differs from the same slot at the end of the frame.
namespace drawn_bit {
constexpr uint64_t place_before = 0x1; // x, y and head as at the end of the frame before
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

// The first byte of a body; decode_frame and peek_frame refuse a body that starts with another
// value.
constexpr uint8_t FRAME_RECORD = 1;

// The state a key record is measured from. The encoder and the decoder must both start from this
// same frame, or the differences in a key record would be added to the wrong values. It is built
// once, on first use.
const recorded_frame& blank()
{
    static const std::unique_ptr<recorded_frame> b = [] {
        auto f = std::make_unique<recorded_frame>();
        blank_frame(*f);
        return f;
    }();
    return *b;
}

// Doubles are compared by their bits: a change of sign of zero, or a NaN
// that stays a NaN, is then still seen exactly.
bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(rgb a, rgb b)
{
    return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b);
}

bool same(point a, point b)
{
    return same(a.x, b.x) && same(a.y, b.y);
}

bool same_modes(const recorded_modes& a, const recorded_modes& b)
{
    return a.battle_mode == b.battle_mode && a.walls_solid == b.walls_solid &&
           a.maze_mode == b.maze_mode && a.show_scores == b.show_scores &&
           a.show_names == b.show_names && same(a.background, b.background) &&
           same(a.floor_color, b.floor_color) && a.floor_battle == b.floor_battle;
}

bool same_wall(const wall& a, const wall& b)
{
    return same(a.x1, b.x1) && same(a.y1, b.y1) && same(a.x2, b.x2) && same(a.y2, b.y2) &&
           same(a.nx, b.nx) && same(a.ny, b.ny) && a.flags == b.flags;
}

// With the counts known to be equal, one loop covers both frames; slots past the count are not
// looked at.
bool same_walls(const recorded_frame& a, const recorded_frame& b)
{
    if (a.wall_count != b.wall_count)
        return false;
    for (int i = 0; i < a.wall_count; i++)
        if (!same_wall(a.walls[i], b.walls[i]))
            return false;
    return true;
}

bool same_coin(const recorded_coin& a, const recorded_coin& b)
{
    return a.flags == b.flags && same(a.x, b.x) && same(a.y, b.y) && a.ord == b.ord;
}

// Goes through the whole table and not just coin_count slots, because the coins section is also
// written by comparing each slot.
bool same_coins(const recorded_frame& a, const recorded_frame& b)
{
    if (a.coin_count != b.coin_count || a.coin_bank != b.coin_bank)
        return false;
    for (int i = 0; i < MAX_COIN; i++)
        if (!same_coin(a.coins[i], b.coins[i]))
            return false;
    return true;
}

bool same_cards(const recorded_frame& a, const recorded_frame& b)
{
    for (int i = 0; i < MAX_CARD; i++)
        if (a.cards[i].flags != b.cards[i].flags || !same(a.cards[i].x, b.cards[i].x) ||
            !same(a.cards[i].y, b.cards[i].y) || a.card_order[i] != b.card_order[i])
            return false;
    return true;
}

// One bit for each member that differs; 0 means the slot is unchanged. Names are compared up to
// their terminator, so both must have one.
uint64_t changed_members(const recorded_turtle& a, const recorded_turtle& b)
{
    uint64_t m = 0;
    m |= a.flags != b.flags ? member::flags : 0;
    m |= a.events != b.events ? member::events : 0;
    m |= !same(a.x, b.x) ? member::x : 0;
    m |= !same(a.y, b.y) ? member::y : 0;
    m |= !same(a.head, b.head) ? member::head : 0;
    m |= !same(a.bx, b.bx) ? member::bx : 0;
    m |= !same(a.by, b.by) ? member::by : 0;
    m |= a.ttl != b.ttl ? member::ttl : 0;
    m |= a.bttf != b.bttf ? member::bttf : 0;
    m |= a.score != b.score ? member::score : 0;
    m |= a.team != b.team ? member::team : 0;
    m |= a.ncoin != b.ncoin ? member::ncoin : 0;
    m |= std::strcmp(a.name, b.name) != 0 ? member::name : 0;
    return m;
}

void put_rgb(byte_writer& w, rgb c)
{
    w.f64(c.r);
    w.f64(c.g);
    w.f64(c.b);
}

rgb get_rgb(byte_reader& r)
{
    rgb c;
    c.r = r.f64();
    c.g = r.f64();
    c.b = r.f64();
    return c;
}

void put_point(byte_writer& w, point p)
{
    w.f64(p.x);
    w.f64(p.y);
}

point get_point(byte_reader& r)
{
    point p;
    p.x = r.f64();
    p.y = r.f64();
    return p;
}

// Narrows without a range check. A caller that uses the result as a count or an index has to check
// it, as coins() and target() of the decoder do.
int32_t get_int(byte_reader& r)
{
    return static_cast<int32_t>(r.svar());
}

// The encoder: `now` against `before`.
class encoder {
public:
    encoder(const recorded_frame& n, const recorded_frame& b, byte_writer& out) : now(n), before(b), w(out) {}

    // The order of the writes is the format, and decoder::frame reads in the same order. Turtles
    // have to come before the drawing calls, because a drawn turtle is stored as its difference
    // from the slots already decoded. A key record carries all the sections whether or not they
    // changed, so that decoding can begin there.
    void frame(bool key)
    {
        uint64_t sections = key ? section::key | section::modes | section::walls | section::coins | section::cards
                                : 0;
        if (!key) {
            sections |= same_modes(now.modes, before.modes) ? 0 : section::modes;
            sections |= same_walls(now, before) ? 0 : section::walls;
            sections |= same_coins(now, before) ? 0 : section::coins;
            sections |= same_cards(now, before) ? 0 : section::cards;
        }
        sections |= now.repaint ? section::repaint : 0;
        w.uvar(sections);
        // Signed, so a tick that goes back is kept too: from 100 to 97 is -3, which zigzags to 5
        // and takes one byte.
        w.svar(static_cast<int64_t>(now.tick) - static_cast<int64_t>(before.tick));
        // The subtraction is unsigned and wraps, and the decoder's addition undoes it modulo 2^64.
        // A step of 16,000 microseconds zigzags to 32,000, which takes three bytes.
        w.svar(static_cast<int64_t>(now.time_us - before.time_us));
        // Present in key records only; for the others the decoder sets the number to 0.
        if (key)
            w.uvar(now.dropped_before);
        if (sections & section::modes)
            modes();
        turtles();
        if (sections & section::walls)
            walls();
        if (sections & section::coins)
            coins();
        if (sections & section::cards)
            cards();
        marks();
        draws();
    }

private:
    const recorded_frame& now;
    const recorded_frame& before;
    byte_writer& w;

    void modes()
    {
        const recorded_modes& m = now.modes;
        w.svar(m.battle_mode);
        w.svar(m.walls_solid);
        w.svar(m.maze_mode);
        w.svar(m.show_scores);
        w.svar(m.show_names);
        put_rgb(w, m.background);
        put_rgb(w, m.floor_color);
        w.svar(m.floor_battle);
    }

    // An unchanged turtle costs one byte, its empty mask. A slot that comes into use is compared
    // with what the earlier frame holds there, while the decoder has reset it to the blank slot;
    // unused slots of a recorded frame must therefore match those of the blank frame.
    void turtles()
    {
        w.uvar(static_cast<uint64_t>(now.turtle_count));
        for (int i = 0; i < now.turtle_count; i++) {
            const recorded_turtle& t = now.turtles[i];
            const uint64_t m = changed_members(t, before.turtles[i]);
            w.uvar(m);
            if (m & member::flags)
                w.uvar(t.flags);
            if (m & member::events)
                w.uvar(t.events);
            if (m & member::x)
                w.f64(t.x);
            if (m & member::y)
                w.f64(t.y);
            if (m & member::head)
                w.f64(t.head);
            if (m & member::bx)
                w.f64(t.bx);
            if (m & member::by)
                w.f64(t.by);
            if (m & member::ttl)
                w.svar(t.ttl);
            if (m & member::bttf)
                w.svar(t.bttf);
            if (m & member::score)
                w.svar(t.score);
            if (m & member::team)
                w.svar(t.team);
            if (m & member::ncoin)
                w.svar(t.ncoin);
            if (m & member::name)
                w.text(t.name);
        }
    }

    // One changed wall sends all of them, so the decoder needs nothing from its earlier table.
    void walls()
    {
        w.uvar(static_cast<uint64_t>(now.wall_count));
        for (int i = 0; i < now.wall_count; i++) {
            const wall& s = now.walls[i];
            w.f64(s.x1);
            w.f64(s.y1);
            w.f64(s.x2);
            w.f64(s.y2);
            w.f64(s.nx);
            w.f64(s.ny);
            w.svar(s.flags);
        }
    }

    // Only the slots that differ are written, each with its number. The decoder needs their count
    // first, hence two passes with the same test: if slots 3 and 5 differ, the section holds 2,
    // then 3 and its values, then 5 and its values.
    void coins()
    {
        w.svar(now.coin_count);
        w.svar(now.coin_bank);
        int changed = 0;
        for (int i = 0; i < MAX_COIN; i++)
            changed += same_coin(now.coins[i], before.coins[i]) ? 0 : 1;
        w.uvar(static_cast<uint64_t>(changed));
        for (int i = 0; i < MAX_COIN; i++) {
            const recorded_coin& c = now.coins[i];
            if (same_coin(c, before.coins[i]))
                continue;
            w.uvar(static_cast<uint64_t>(i));
            w.svar(c.flags);
            w.f64(c.x);
            w.f64(c.y);
            w.svar(c.ord);
        }
    }

    void cards()
    {
        for (const card& c : now.cards) {
            w.svar(c.flags);
            w.f64(c.x);
            w.f64(c.y);
        }
        // A slot number takes one byte, so MAX_CARD must not exceed 256.
        for (int32_t s : now.card_order)
            w.u8(static_cast<uint8_t>(s));
    }

    // Marks are written in full and never as a difference from the earlier frame. Only the parts a
    // mark has are stored: a piece with three corners takes its tid, kind, size and corner count
    // (1 + 1 + 8 + 1 bytes) and 40 bytes a corner, 131 in all.
    void marks()
    {
        w.uvar(static_cast<uint64_t>(now.mark_count));
        for (int k = 0; k < now.mark_count; k++) {
            const recorded_marks& m = now.marks[k];
            w.u8(static_cast<uint8_t>(m.tid));
            w.u8(static_cast<uint8_t>(m.piece));
            if (m.piece != piece_kind::none) {
                w.f64(m.piece_size);
                w.u8(static_cast<uint8_t>(m.corner_count));
                for (int i = 0; i < m.corner_count; i++) {
                    put_point(w, m.corners[i].at);
                    put_rgb(w, m.corners[i].color);
                }
            }
            w.u8(static_cast<uint8_t>(m.curve));
            if (m.curve != curve_call::none) {
                put_rgb(w, m.dab_color);
                // The numbers of points and widths are not stored; the decoder asks
                // curve_call_arity again. A change to what it gives for a call changes the format.
                const curve_arity n = curve_call_arity(m.curve);
                for (int i = 0; i < n.points; i++)
                    put_point(w, m.curve_points[i]);
                for (int i = 0; i < n.widths; i++)
                    w.f64(m.curve_widths[i]);
            }
            w.u8(m.has_label ? 1 : 0);
            if (m.has_label) {
                put_point(w, m.label_at);
                put_rgb(w, m.label_color);
                w.text(m.label);
            }
        }
    }

    // Names the place of a target by a tag when it equals the target's slot in this frame or in
    // the one before, which saves two doubles. If both match, either tag decodes to the same
    // place. A tid outside the table has no slot, so its place is written out.
    void target(int32_t tid, point at)
    {
        w.svar(tid);
        if (tid >= 0 && tid < MAX_TURTLE && same(at, {now.turtles[tid].x, now.turtles[tid].y})) {
            w.u8(at_end);
        } else if (tid >= 0 && tid < MAX_TURTLE && same(at, {before.turtles[tid].x, before.turtles[tid].y})) {
            w.u8(at_before);
        } else {
            w.u8(given);
            put_point(w, at);
        }
    }

    // Stores a drawn turtle as its difference from its slot at the end of the frame. One drawn
    // before it moved matches the earlier frame in x, y and head: place_before alone says so, with
    // no doubles written. If it also has an eye target, the mask is 0x1 | 0x200 = 0x201, two
    // bytes, followed by that target.
    void drawn(int tid, const drawn_turtle& d)
    {
        const recorded_turtle& end = now.turtles[tid];
        const recorded_turtle& was = before.turtles[tid];
        uint64_t m = 0;
        const bool place_as_end = same(d.x, end.x) && same(d.y, end.y) && same(d.head, end.head);
        // The earlier place is used only if all three values match it. Otherwise each is compared
        // with the end of the frame by itself, so place_before is never set together with the x, y
        // or head bit.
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
        // These two bits say that there is a target, not that something differs. A negative tid is
        // not written, and the decoder puts back -1.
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

    // The calls keep the order in which they were made, and the op byte tells which values follow.
    // A bullet takes 1 + 16 bytes, a blast 1 + 24, an explosion 2.
    void draws()
    {
        w.uvar(static_cast<uint64_t>(now.draw_count));
        for (int k = 0; k < now.draw_count; k++) {
            const recorded_draw& d = now.draws[k];
            w.u8(static_cast<uint8_t>(d.op));
            switch (d.op) {
            case draw_op::bullet:
            case draw_op::bullet_stop:
                w.f64(d.x);
                w.f64(d.y);
                break;
            case draw_op::blast:
                w.f64(d.x);
                w.f64(d.y);
                w.f64(d.alpha);
                break;
            case draw_op::turtle:
                w.u8(static_cast<uint8_t>(d.tid));
                drawn(d.tid, d.drawn);
                break;
            case draw_op::explosion:
            case draw_op::turtle_end:
                w.u8(static_cast<uint8_t>(d.tid));
                break;
            }
        }
    }
};

// The decoder: applies a body to the state, which holds the record before.
class decoder {
public:
    decoder(byte_reader& in, recorded_frame& s) : r(in), state(s) {}

    // Changes the state as it reads, so after false the state is partly updated. Only a key
    // record, which first resets it to the blank frame, gives a base to go on from.
    bool frame()
    {
        const uint64_t sections = r.uvar();
        if (sections & section::key)
            state = blank();
        state.tick = static_cast<uint32_t>(static_cast<int64_t>(state.tick) + r.svar());
        state.time_us += static_cast<uint64_t>(r.svar());
        state.dropped_before = (sections & section::key) ? static_cast<uint32_t>(r.uvar()) : 0;
        state.repaint = (sections & section::repaint) != 0;
        if (sections & section::modes)
            modes();
        // Has to be saved before turtles() overwrites the slots, since drawn turtles and their
        // targets may refer to the earlier places. In a key record these are the blank slots, the
        // same ones encode_frame compares with.
        before = state.turtles;
        if (!turtles())
            return false;
        if ((sections & section::walls) && !walls())
            return false;
        if ((sections & section::coins) && !coins())
            return false;
        if ((sections & section::cards) && !cards())
            return false;
        // Bytes left over after the last drawing call also make the record invalid, as does a read
        // past its end.
        return marks() && draws() && r.ok() && r.done();
    }

private:
    byte_reader& r;
    recorded_frame& state;
    std::array<recorded_turtle, MAX_TURTLE> before;

    void modes()
    {
        recorded_modes& m = state.modes;
        m.battle_mode = get_int(r);
        m.walls_solid = get_int(r);
        m.maze_mode = get_int(r);
        m.show_scores = get_int(r);
        m.show_names = get_int(r);
        m.background = get_rgb(r);
        m.floor_color = get_rgb(r);
        m.floor_battle = get_int(r);
    }

    // Members without a bit keep their value from the record before. The count is checked as the
    // full 64-bit number, before it is narrowed and used to bound the slots.
    bool turtles()
    {
        const uint64_t count = r.uvar();
        if (count > MAX_TURTLE)
            return false;
        state.turtle_count = static_cast<int32_t>(count);
        for (int i = 0; i < MAX_TURTLE; i++) {
            recorded_turtle& t = state.turtles[i];
            // Resets slots that went out of use, so that a turtle appearing there later starts
            // from the blank slot.
            if (i >= state.turtle_count) {
                t = blank().turtles[i];
                continue;
            }
            const uint64_t m = r.uvar();
            if (m & member::flags)
                t.flags = static_cast<uint32_t>(r.uvar());
            if (m & member::events)
                t.events = static_cast<uint32_t>(r.uvar());
            if (m & member::x)
                t.x = r.f64();
            if (m & member::y)
                t.y = r.f64();
            if (m & member::head)
                t.head = r.f64();
            if (m & member::bx)
                t.bx = r.f64();
            if (m & member::by)
                t.by = r.f64();
            if (m & member::ttl)
                t.ttl = get_int(r);
            if (m & member::bttf)
                t.bttf = get_int(r);
            if (m & member::score)
                t.score = get_int(r);
            if (m & member::team)
                t.team = get_int(r);
            if (m & member::ncoin)
                t.ncoin = get_int(r);
            if (m & member::name)
                r.text(t.name, sizeof t.name);
        }
        // One test after the loop is enough: reads past the end give 0, and the loop is bounded by
        // MAX_TURTLE whatever the bytes say.
        return r.ok();
    }

    bool walls()
    {
        const uint64_t count = r.uvar();
        if (count > MAX_WALL)
            return false;
        state.wall_count = static_cast<int32_t>(count);
        for (int i = 0; i < MAX_WALL; i++) {
            wall& s = state.walls[i];
            if (i >= state.wall_count) {
                s = wall{};
                continue;
            }
            s.x1 = r.f64();
            s.y1 = r.f64();
            s.x2 = r.f64();
            s.y2 = r.f64();
            s.nx = r.f64();
            s.ny = r.f64();
            s.flags = get_int(r);
        }
        return r.ok();
    }

    bool coins()
    {
        state.coin_count = get_int(r);
        state.coin_bank = get_int(r);
        const uint64_t changed = r.uvar();
        // The coin count bounds the loops over the coin table.
        if (state.coin_count < 0 || state.coin_count > MAX_COIN || changed > MAX_COIN)
            return false;
        // Slots not listed keep their coin from the record before. Each slot number is checked
        // before it indexes the table.
        for (uint64_t k = 0; k < changed; k++) {
            const uint64_t i = r.uvar();
            if (i >= MAX_COIN)
                return false;
            recorded_coin& c = state.coins[i];
            c.flags = get_int(r);
            c.x = r.f64();
            c.y = r.f64();
            c.ord = get_int(r);
        }
        return r.ok();
    }

    bool cards()
    {
        for (card& c : state.cards) {
            c.flags = get_int(r);
            c.x = r.f64();
            c.y = r.f64();
        }
        // The order holds slot numbers, by which the card table is read.
        bool slots = true;
        for (int32_t& s : state.card_order) {
            s = r.u8();
            slots = slots && s < MAX_CARD;
        }
        // A record that ends inside this section reads as zeros and can pass this test; the r.ok()
        // in marks() then refuses it.
        return slots;
    }

    bool marks()
    {
        const uint64_t count = r.uvar();
        if (count > MAX_FRAME_MARKS)
            return false;
        state.mark_count = static_cast<int32_t>(count);
        for (int k = 0; k < state.mark_count; k++) {
            recorded_marks& m = state.marks[k];
            // Parts the mark does not have stay zero instead of showing what an earlier record
            // left in the slot.
            std::memset(&m, 0, sizeof m);
            m.tid = r.u8();
            m.piece = static_cast<piece_kind>(r.u8());
            // This test and the one on curve_call rely on polygon and finish4 being the last
            // values of their enums. A value added after them would be refused here until the test
            // is moved.
            if (m.piece > piece_kind::polygon)
                return false;
            if (m.piece != piece_kind::none) {
                m.piece_size = r.f64();
                m.corner_count = r.u8();
                // Must come before the loop, which writes into the fixed array of corners.
                if (m.corner_count > MAX_POLYGON_CORNERS)
                    return false;
                for (int i = 0; i < m.corner_count; i++) {
                    m.corners[i].at = get_point(r);
                    m.corners[i].color = get_rgb(r);
                }
            }
            m.curve = static_cast<curve_call>(r.u8());
            if (m.curve > curve_call::finish4)
                return false;
            if (m.curve != curve_call::none) {
                m.dab_color = get_rgb(r);
                const curve_arity n = curve_call_arity(m.curve);
                for (int i = 0; i < n.points; i++)
                    m.curve_points[i] = get_point(r);
                for (int i = 0; i < n.widths; i++)
                    m.curve_widths[i] = r.f64();
            }
            m.has_label = r.u8() != 0;
            if (m.has_label) {
                m.label_at = get_point(r);
                m.label_color = get_rgb(r);
                r.text(m.label, sizeof m.label);
            }
            if (m.tid >= MAX_TURTLE)
                return false;
        }
        return r.ok();
    }

    // The tag at_end reads the slots turtles() has just filled, and at_before the copy saved ahead
    // of it. Both need a tid inside the table; with any other tid only a place written out is
    // accepted, and an unknown tag fails.
    bool target(int32_t& tid, point& at)
    {
        tid = get_int(r);
        const uint8_t place = r.u8();
        const bool slot = tid >= 0 && tid < MAX_TURTLE;
        if (place == at_end && slot)
            at = {state.turtles[tid].x, state.turtles[tid].y};
        else if (place == at_before && slot)
            at = {before[tid].x, before[tid].y};
        else if (place == given)
            at = get_point(r);
        else
            return false;
        return true;
    }

    // The reverse of encoder::drawn, reading the values in the same order. The mask 0x201, for
    // example, takes x, y and head from the earlier slot, the other members from the slot at the
    // end of the frame, and then reads the eye target.
    bool drawn(int tid, drawn_turtle& d)
    {
        const recorded_turtle& end = state.turtles[tid];
        const uint64_t m = r.uvar();
        // Only x, y and head may come from the earlier slot; the other members fall back to the
        // end of the frame.
        const recorded_turtle& place = (m & drawn_bit::place_before) ? before[tid] : end;
        d.x = (m & drawn_bit::x) ? r.f64() : place.x;
        d.y = (m & drawn_bit::y) ? r.f64() : place.y;
        d.head = (m & drawn_bit::head) ? r.f64() : place.head;
        d.ttl = (m & drawn_bit::ttl) ? get_int(r) : end.ttl;
        d.score = (m & drawn_bit::score) ? get_int(r) : end.score;
        d.ncoin = (m & drawn_bit::ncoin) ? get_int(r) : end.ncoin;
        d.team = (m & drawn_bit::team) ? get_int(r) : end.team;
        d.flags = (m & drawn_bit::flags) ? static_cast<uint32_t>(r.uvar()) : end.flags;
        d.eye = -1;
        d.radar = -1;
        d.eye_at = d.radar_at = {0, 0};
        if ((m & drawn_bit::eye) && !target(d.eye, d.eye_at))
            return false;
        if ((m & drawn_bit::radar) && !target(d.radar, d.radar_at))
            return false;
        return true;
    }

    bool draws()
    {
        const uint64_t count = r.uvar();
        if (count > MAX_FRAME_DRAWS)
            return false;
        state.draw_count = static_cast<int32_t>(count);
        for (int k = 0; k < state.draw_count; k++) {
            recorded_draw& d = state.draws[k];
            std::memset(&d, 0, sizeof d);
            const uint8_t op = r.u8();
            // Checked as a plain number before the cast, with blast taken as the highest op. An op
            // added after it needs this bound moved and a case in both switches.
            if (op > static_cast<uint8_t>(draw_op::blast))
                return false;
            d.op = static_cast<draw_op>(op);
            switch (d.op) {
            case draw_op::bullet:
            case draw_op::bullet_stop:
                d.x = r.f64();
                d.y = r.f64();
                break;
            case draw_op::blast:
                d.x = r.f64();
                d.y = r.f64();
                d.alpha = r.f64();
                break;
            case draw_op::turtle:
            case draw_op::explosion:
            case draw_op::turtle_end:
                d.tid = r.u8();
                // Has to precede drawn(), which uses the tid to index the turtle tables.
                if (d.tid >= MAX_TURTLE)
                    return false;
                if (d.op == draw_op::turtle && !drawn(d.tid, d.drawn))
                    return false;
                break;
            }
        }
        return r.ok();
    }
};

} // namespace

// The version follows the magic in four bytes, low byte first, so 258 would be stored as 2, 1, 0,
// 0. RECORDING_HEADER_SIZE has to cover the magic and these four bytes.
void recording_header(uint8_t out[RECORDING_HEADER_SIZE])
{
    std::memcpy(out, RECORDING_MAGIC, sizeof RECORDING_MAGIC);
    for (int i = 0; i < 4; i++)
        out[sizeof RECORDING_MAGIC + i] = static_cast<uint8_t>(RECORDING_VERSION >> (8 * i));
}

// Appends one record to `out` without clearing it. The body is built apart because its length goes
// in front and is known only at the end. The length counts the kind byte but not itself: a body of
// 300 bytes is preceded by 0xAC 0x02. For a key record `before` is ignored.
void encode_frame(const recorded_frame& now, const recorded_frame& before, bool key, std::vector<uint8_t>& out)
{
    // Keeps its capacity from one call to the next, and each thread has its own, so encoding on
    // two threads does not share a buffer.
    static thread_local std::vector<uint8_t> body;
    body.clear();
    byte_writer bw(body);
    bw.u8(FRAME_RECORD);
    encoder(now, key ? blank() : before, bw).frame(key);
    byte_writer w(out);
    w.uvar(body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// Expects the body without the length in front of it. Unless the record is a key, `state` must
// hold the result of the record just before, because unchanged parts are left as they are.
bool decode_frame(const uint8_t* body, size_t length, recorded_frame& state)
{
    byte_reader r(body, length);
    if (r.u8() != FRAME_RECORD)
        return false;
    return decoder(r, state).frame();
}

// Reads just the first fields of a body, so a recording can be scanned for times without decoding
// it. It depends on encoder::frame writing sections, tick and time first. With 5,000,000 before
// and a step of 16,000 the time is 5,016,000; a key record counts from 0. Both results may be set
// even when the call gives false, so they count only after true.
bool peek_frame(const uint8_t* body, size_t length, uint64_t time_before, uint64_t& time_us, bool& repaint)
{
    byte_reader r(body, length);
    if (r.u8() != FRAME_RECORD)
        return false;
    const uint64_t sections = r.uvar();
    // Read although it is not used, since its length varies and the time comes after it.
    r.svar(); // the tick
    const int64_t dt = r.svar();
    time_us = ((sections & section::key) ? 0 : time_before) + static_cast<uint64_t>(dt);
    repaint = (sections & section::repaint) != 0;
    return r.ok();
}
