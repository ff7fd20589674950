// Records of a recording (see frame_codec.h). The encoder and the decoder
// walk the sections in the same order; each optional part is announced by a
// bit, each turtle's members by a mask, so unchanged parts cost nothing.
#include "record/frame_codec.h"

#include <cstring>
#include <memory>

#include "record/byte_codec.h"
#include "record/mark_codec.h"
#include "record/step_codec.h"
#include "record/value_codec.h"

namespace {

namespace section {
// Turns a scene into the bytes of one record and back. encode_frame has the encoder compare the
// scene with the state after the previous record, and puts the length of the finished body ahead
// of it in the output. decode_frame has the decoder apply a body in place to that same earlier
// state, so records must be decoded in the order they were written, starting from a key, which is
// measured against a blank frame. The section bits and member masks are all that tells which parts
// are there, so a change to one side needs the same change to the other. peek_frame reads just the
// front of a body.
constexpr uint64_t key = 0x1;
constexpr uint64_t modes = 0x2;
constexpr uint64_t walls = 0x4;
constexpr uint64_t coins = 0x8;
constexpr uint64_t cards = 0x10;
constexpr uint64_t repaint = 0x20;
constexpr uint64_t erased = 0x40;  // none before the third version
} // namespace section

// The members of a turtle slot.
namespace member {
// These bits are stored in each turtle's mask, so giving one a new meaning would make existing
// recordings read wrongly. A new member needs a free bit, a test in changed_members, and the same
// place in the encoder's and the decoder's turtles().
constexpr uint64_t flags = 0x1;
constexpr uint64_t events = 0x2;
constexpr uint64_t x = 0x4;
constexpr uint64_t y = 0x8;
constexpr uint64_t head = 0x10;
constexpr uint64_t bx = 0x20;
constexpr uint64_t by = 0x40;
constexpr uint64_t ttl = 0x80;
constexpr uint64_t blast_frames_left = 0x100;
constexpr uint64_t score = 0x200;
constexpr uint64_t team = 0x400;
constexpr uint64_t ncoin = 0x800;
constexpr uint64_t name = 0x1000;
constexpr uint64_t generation = 0x2000; // none in the first version
} // namespace member

// The first byte of a body; decode_frame and peek_frame refuse a body that begins with any other
// value.
constexpr uint8_t FRAME_RECORD = 1;

// One shared blank frame, built at the first call and kept until the program ends. The encoder
// measures key records against it and the decoder resets unused turtle slots from it, so it must
// stay as blank_frame made it.
const recorded_frame& blank()
{
    static const std::unique_ptr<recorded_frame> b = [] {
        auto f = std::make_unique<recorded_frame>();
        blank_frame(*f);
        return f;
    }();
    return *b;
}

// Covers the floor's colour and battle value too, because the encoder's modes() writes them in the
// same section. The floor's repaint is left out: it has a section bit of its own.
bool same_modes(const frame_scene& a, const frame_scene& b)
{
    const scene_modes& m = a.modes;
    const scene_modes& n = b.modes;
    return m.battle_mode == n.battle_mode && m.walls_solid == n.walls_solid && m.maze_mode == n.maze_mode &&
           m.show_scores == n.show_scores && m.show_names == n.show_names && same(m.background, n.background) &&
           same(a.floor.color, b.floor.color) && a.floor.battle == b.floor.battle;
}

bool same_wall(const wall& a, const wall& b)
{
    return same(a.x1, b.x1) && same(a.y1, b.y1) && same(a.x2, b.x2) && same(a.y2, b.y2) &&
           same(a.nx, b.nx) && same(a.ny, b.ny) && a.flags == b.flags;
}

// Entries past the wall count are not compared; the decoder resets them whenever it reads a wall
// table.
bool same_walls(const frame_scene& a, const frame_scene& b)
{
    if (a.wall_count != b.wall_count)
        return false;
    for (int i = 0; i < a.wall_count; i++)
        if (!same_wall(a.walls[i], b.walls[i]))
            return false;
    return true;
}

bool same_coin(const scene_coin& a, const scene_coin& b)
{
    return a.flags == b.flags && same(a.x, b.x) && same(a.y, b.y) && a.ord == b.ord;
}

// Compares the whole slot table, not just the first coin_count entries, since changed coins are
// recorded by slot number.
bool same_coins(const frame_scene& a, const frame_scene& b)
{
    if (a.coin_count != b.coin_count || a.coin_bank != b.coin_bank)
        return false;
    for (size_t i = 0; i < MAX_COIN; i++)
        if (!same_coin(a.coins[i], b.coins[i]))
            return false;
    return true;
}

bool same_cards(const frame_scene& a, const frame_scene& b)
{
    for (size_t i = 0; i < MAX_CARD; i++)
        if (a.cards[i].flags != b.cards[i].flags || !same(a.cards[i].x, b.cards[i].x) ||
            !same(a.cards[i].y, b.cards[i].y) || a.card_order[i] != b.card_order[i])
            return false;
    return true;
}

// The mask tells both which members are written and, on reading, which follow. A turtle whose x
// and ncoin differ gives 0x4 | 0x800 = 0x804; an unchanged one gives 0.
uint64_t changed_members(const scene_turtle& a, const scene_turtle& b)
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
    m |= a.blast_frames_left != b.blast_frames_left ? member::blast_frames_left : 0;
    m |= a.score != b.score ? member::score : 0;
    m |= a.team != b.team ? member::team : 0;
    m |= a.ncoin != b.ncoin ? member::ncoin : 0;
    // Names are compared up to their terminating zero, so leftover bytes behind it do not count as
    // a change.
    m |= std::strcmp(a.name, b.name) != 0 ? member::name : 0;
    m |= a.generation != b.generation ? member::generation : 0;
    return m;
}

// The encoder: `now` against `before`.
class encoder {
public:
    encoder(const record_input& n, const recorded_frame& b, byte_writer& out)
        : in(n), now(n.scene), before(b.scene), time_before(b.time_us), w(out)
    {
    }

    void frame(bool key)
    {
        // A key names all four tables even where they equal the blank frame, giving 0x1f before
        // the repaint and erased bits. Another record in which only a coin changed gets 0x8.
        uint64_t sections = key ? section::key | section::modes | section::walls | section::coins | section::cards
                                : 0;
        if (!key) {
            sections |= same_modes(now, before) ? 0 : section::modes;
            sections |= same_walls(now, before) ? 0 : section::walls;
            sections |= same_coins(now, before) ? 0 : section::coins;
            sections |= same_cards(now, before) ? 0 : section::cards;
        }
        sections |= in.repaint ? section::repaint : 0;
        // Owners carried over from lost frames are reason enough for this section, even when the
        // scene itself erased nothing.
        sections |= now.erased_count > 0 || !in.carried_erases.empty() ? section::erased : 0;
        w.uvar(sections);
        // Both ticks are widened to signed 64 bits first, so a tick that goes back gives a small
        // negative number: 10 after 500 is written as -490.
        w.svar(static_cast<int64_t>(now.tick) - static_cast<int64_t>(before.tick));
        w.svar(static_cast<int64_t>(in.time_us - time_before));
        if (key)
            w.uvar(in.dropped_before);
        if (sections & section::modes)
            modes();
        // Turtles have no section bit: the count and one mask per slot are in each record, and the
        // decoder reads them unconditionally.
        turtles();
        if (sections & section::walls)
            walls();
        if (sections & section::coins)
            coins();
        if (sections & section::cards)
            cards();
        if (sections & section::erased)
            erased();
        marks();
        // The steps are encoded against the turtles of the record before as well, which is why the
        // decoder keeps a copy of those.
        encode_steps(w, now, before.turtles);
    }

private:
    const record_input& in;
    const frame_scene& now;
    const frame_scene& before;
    const uint64_t time_before;
    byte_writer& w;

    void modes()
    {
        const scene_modes& m = now.modes;
        w.svar(m.battle_mode);
        w.svar(m.walls_solid);
        w.svar(m.maze_mode);
        w.svar(m.show_scores);
        w.svar(m.show_names);
        put_rgb(w, m.background);
        put_rgb(w, now.floor.color);
        w.svar(now.floor.battle);
    }

    void turtles()
    {
        // Slots from turtle_count on are not written at all; the decoder sets them to blank by
        // itself.
        w.uvar(static_cast<uint64_t>(now.turtle_count));
        for (int i = 0; i < now.turtle_count; i++) {
            const scene_turtle& t = now.turtles[i];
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
            if (m & member::blast_frames_left)
                w.svar(t.blast_frames_left);
            if (m & member::score)
                w.svar(t.score);
            if (m & member::team)
                w.svar(t.team);
            if (m & member::ncoin)
                w.svar(t.ncoin);
            if (m & member::name)
                w.text(t.name);
            if (m & member::generation)
                w.uvar(t.generation);
        }
    }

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

    void coins()
    {
        w.svar(now.coin_count);
        w.svar(now.coin_bank);
        // The number of changed slots goes ahead of them, so they are counted in a pass of their
        // own. Both passes must use the same test, or the decoder would read too few or too many
        // entries. If slots 3 and 7 differ, the section holds 2, then 3 with its four values, then
        // 7 with its four.
        int changed = 0;
        for (size_t i = 0; i < MAX_COIN; i++)
            changed += same_coin(now.coins[i], before.coins[i]) ? 0 : 1;
        w.uvar(static_cast<uint64_t>(changed));
        for (size_t i = 0; i < MAX_COIN; i++) {
            const scene_coin& c = now.coins[i];
            if (same_coin(c, before.coins[i]))
                continue;
            w.uvar(i);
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
        // Each entry goes out as a single byte, so slot numbers have to stay below 256; the
        // decoder also refuses those from MAX_CARD on.
        for (int32_t s : now.card_order)
            w.u8(static_cast<uint8_t>(s));
    }

    // The lost frames' erased owners first, then the scene's.
    void erased()
    {
        // The two lists are joined without looking for duplicates, so an owner in both is written
        // twice and the count includes it twice.
        w.uvar(in.carried_erases.size() + static_cast<uint64_t>(now.erased_count));
        for (const mark_owner& o : in.carried_erases)
            put_owner(o);
        for (int i = 0; i < now.erased_count; i++)
            put_owner(now.erased[i]);
    }

    void put_owner(const mark_owner& o)
    {
        w.u8(static_cast<uint8_t>(o.tid));
        w.uvar(o.generation);
    }

    // The lost frames' marks first, then the scene's, up to MAX_FRAME_MARKS.
    void marks()
    {
        // The carried marks are cut to the limit first, so the subtraction below cannot wrap
        // round. If they leave room for 10 and the scene has 25, its first 10 are written and its
        // last 15 left out.
        const size_t carried = in.carried.size() < MAX_FRAME_MARKS ? in.carried.size() : MAX_FRAME_MARKS;
        const size_t room = MAX_FRAME_MARKS - carried;
        const size_t own = now.marks.size() < room ? now.marks.size() : room;
        w.uvar(carried + own);
        for (size_t k = 0; k < carried; k++)
            encode_mark(w, in.carried[k]);
        for (size_t k = 0; k < own; k++)
            encode_mark(w, now.marks[k]);
    }
};

// The decoder: applies a body to the state, which holds the record before.
class decoder {
public:
    decoder(byte_reader& in, uint32_t v, recorded_frame& s) : r(in), version(v), frame(s), state(s.scene) {}

    // Changes the state as it reads and stops at the first part that does not fit, so after false
    // the scene may be half old and half new.
    bool record()
    {
        const uint64_t sections = r.uvar();
        // The blank frame has to be in place before the differences below are added, and before
        // the turtles are copied for the steps.
        if (sections & section::key)
            blank_frame(frame);
        state.tick = static_cast<uint32_t>(static_cast<int64_t>(state.tick) + r.svar());
        // A negative difference becomes a huge unsigned number whose addition wraps round to the
        // earlier time: 1000 and -200 give 800.
        frame.time_us += static_cast<uint64_t>(r.svar());
        frame.dropped_before = (sections & section::key) ? static_cast<uint32_t>(r.uvar()) : 0;
        // Set from this record alone, as walls_changed is below, so that neither stays on from the
        // record before.
        state.floor.repaint = (sections & section::repaint) != 0;
        if (sections & section::modes)
            modes();
        // Taken after a key has blanked the state and before turtles() overwrites it: the steps
        // are decoded against these slots, just as the encoder measured them.
        before = state.turtles;
        if (!turtles())
            return false;
        state.walls_changed = (sections & section::walls) != 0;
        if ((sections & section::walls) && !walls())
            return false;
        if ((sections & section::coins) && !coins())
            return false;
        if ((sections & section::cards) && !cards())
            return false;
        // The erased owners belong to one frame. The list is emptied even when the section is
        // absent, or the previous record's owners would be erased again.
        state.erased_count = 0;
        if ((sections & section::erased) && !erased())
            return false;
        if (!marks())
            return false;
        // Version 1 stored the sweep in another form, so the version picks the reader for the rest
        // of the body.
        const bool steps = version == 1 ? decode_drawing_calls(r, state, before) : decode_steps(r, state, before);
        return steps && r.ok() && r.done();
    }

private:
    byte_reader& r;
    const uint32_t version;
    recorded_frame& frame;
    frame_scene& state;
    slot_states before;

    void modes()
    {
        scene_modes& m = state.modes;
        m.battle_mode = get_int(r);
        m.walls_solid = get_int(r);
        m.maze_mode = get_int(r);
        m.show_scores = get_int(r);
        m.show_names = get_int(r);
        m.background = get_rgb(r);
        state.floor.color = get_rgb(r);
        state.floor.battle = get_int(r);
    }

    bool turtles()
    {
        const uint64_t count = r.uvar();
        // Checked as 64 bits, before the cast: a larger count could turn into a small or negative
        // number, or lead past the slot table.
        if (count > MAX_TURTLE)
            return false;
        state.turtle_count = static_cast<int32_t>(count);
        for (int i = 0; i < MAX_TURTLE; i++) {
            scene_turtle& t = state.turtles[i];
            if (i >= state.turtle_count) {
                // Nothing of a turtle that is gone may stay behind in its slot.
                t = blank().scene.turtles[i];
                continue;
            }
            // A member whose bit is not set keeps its value from the record before, or the blank
            // one after a key. So the older recordings that never set the generation bit need no
            // case of their own.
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
            if (m & member::blast_frames_left)
                t.blast_frames_left = get_int(r);
            if (m & member::score)
                t.score = get_int(r);
            if (m & member::team)
                t.team = get_int(r);
            if (m & member::ncoin)
                t.ncoin = get_int(r);
            if (m & member::name)
                r.text(t.name, sizeof t.name);
            if (m & member::generation)
                t.generation = static_cast<uint32_t>(r.uvar());
        }
        return r.ok();
    }

    bool walls()
    {
        const uint64_t count = r.uvar();
        if (count > MAX_WALL)
            return false;
        state.wall_count = static_cast<int32_t>(count);
        // Runs over the whole table, not just the walls read, so that a shorter table leaves none
        // of the old walls behind its end.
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
        for (uint64_t k = 0; k < changed; k++) {
            // The slot number comes from the file and is used as an index, so it is checked before
            // the coin is touched.
            const uint64_t i = r.uvar();
            if (i >= MAX_COIN)
                return false;
            scene_coin& c = state.coins[i];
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
        return slots;
    }

    bool erased()
    {
        const uint64_t count = r.uvar();
        for (uint64_t k = 0; k < count; k++) {
            // The braces matter: they make the two reads happen from left to right, the tid's byte
            // before the generation, as put_owner wrote them. Arguments in parentheses could be
            // read in either order.
            const mark_owner owner{r.u8(), static_cast<uint32_t>(r.uvar())};
            if (owner.tid >= MAX_TURTLE || !scene_add_erase(state, owner))
                return false;
        }
        return r.ok();
    }

    bool marks()
    {
        const uint64_t count = r.uvar();
        // Tested before the loop, so a wrong count cannot make the vector grow without bound.
        if (count > MAX_FRAME_MARKS)
            return false;
        state.marks.clear();
        for (uint64_t k = 0; k < count; k++) {
            state.marks.emplace_back();
            if (!decode_mark(r, version, state.marks.back()))
                return false;
        }
        return r.ok();
    }
};

} // namespace

void recording_header(uint8_t out[RECORDING_HEADER_SIZE])
{
    std::memcpy(out, RECORDING_MAGIC, sizeof RECORDING_MAGIC);
    // Shifts out the lowest byte first whatever the machine's byte order: version 3 becomes 3, 0,
    // 0, 0.
    for (int i = 0; i < 4; i++)
        out[sizeof RECORDING_MAGIC + static_cast<size_t>(i)] = static_cast<uint8_t>(RECORDING_VERSION >> (8 * i));
}

void encode_frame(const record_input& now, const recorded_frame& before, bool key, std::vector<uint8_t>& out)
{
    // The body is built apart because its length goes first and is not known until the end. The
    // buffer is kept per thread, so later frames reuse its memory.
    static thread_local std::vector<uint8_t> body;
    body.clear();
    byte_writer bw(body);
    bw.u8(FRAME_RECORD);
    encoder(now, key ? blank() : before, bw).frame(key);
    // Appends to out and does not clear it: a caller that wants a single record has to empty it
    // first.
    byte_writer w(out);
    w.uvar(body.size());
    out.insert(out.end(), body.begin(), body.end());
}

bool decode_frame(const uint8_t* body, size_t length, uint32_t version, recorded_frame& state)
{
    byte_reader r(body, length);
    if (r.u8() != FRAME_RECORD)
        return false;
    return decoder(r, version, state).record();
}

// Reads no further than the time, so a body can pass here and still be refused by decode_frame.
bool peek_frame(const uint8_t* body, size_t length, uint64_t time_before, uint64_t& time_us, bool& repaint)
{
    byte_reader r(body, length);
    if (r.u8() != FRAME_RECORD)
        return false;
    const uint64_t sections = r.uvar();
    r.svar(); // the tick
    const int64_t dt = r.svar();
    // A key's difference counts from zero. With a time before of 5000 and a difference of 10000,
    // an ordinary record gives 15000 and a key 10000.
    time_us = ((sections & section::key) ? 0 : time_before) + static_cast<uint64_t>(dt);
    // Wider than the decoder's floor.repaint, which is set by the repaint bit alone.
    repaint = (sections & (section::repaint | section::erased)) != 0;
    return r.ok();
}
