// The recording format: frames' scenes written through the recorder and its
// writer thread come back from the reader as they were, a cut-off or damaged
// file reads up to its last whole frame, files that are not recordings of a
// version this program reads are refused, and frames lost to a full queue
// leave a marked gap that keeps their floor marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/heap_policy.h"
#include "record/byte_codec.h"
#include "record/frame_codec.h"
#include "record/frame_recorder.h"
#include "record/recording_reader.h"
#include "record/recording_writer.h"

namespace {

// The process id in the name keeps test runs going on at the same time from writing to each
// other's files.
std::string temp_path(const char* name)
{
    return ::testing::TempDir() + "quorvane-" + std::to_string(getpid()) + "-" + name;
}

std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_bytes(const std::string& path, const std::vector<char>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be opened at once.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void expect_rgb(rgb a, rgb b, const char* what)
{
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
}

void expect_point(point a, point b, const char* what)
{
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
}

void expect_same_marks(const owned_marks& a, const owned_marks& b)
{
    EXPECT_EQ(a.owner.tid, b.owner.tid);
    EXPECT_EQ(a.owner.generation, b.owner.generation);
    const floor_marks &m = a.marks, &n = b.marks;
    EXPECT_EQ(m.piece, n.piece);
    EXPECT_EQ(m.piece_size, n.piece_size);
    ASSERT_EQ(m.corner_count, n.corner_count);
    for (int i = 0; i < m.corner_count; i++) {
        expect_point(m.corners[i].at, n.corners[i].at, "corner");
        expect_rgb(m.corners[i].color, n.corners[i].color, "corner colour");
    }
    EXPECT_EQ(m.curve, n.curve);
    for (int i = 0; i < MAX_CURVE_POINTS; i++) {
        expect_point(m.curve_points[i], n.curve_points[i], "curve point");
        EXPECT_EQ(m.curve_widths[i], n.curve_widths[i]);
    }
    expect_rgb(m.dab_color, n.dab_color, "dab colour");
    EXPECT_EQ(m.has_label, n.has_label);
    expect_point(m.label_at, n.label_at, "label");
    expect_rgb(m.label_color, n.label_color, "label colour");
    EXPECT_STREQ(m.label, n.label);
}

void expect_same_step(const scene_step& d, const scene_step& e, int k)
{
    EXPECT_EQ(d.tid, e.tid) << k;
    ASSERT_EQ(d.parts, e.parts) << k;
    if (d.parts & step_part::bullet)
        expect_point(d.bullet, e.bullet, "bullet");
    if (d.parts & step_part::bullet_stop)
        expect_point(d.bullet_stop, e.bullet_stop, "bullet stop");
    if (d.parts & step_part::blast) {
        expect_point(d.blast, e.blast, "blast");
        EXPECT_EQ(d.blast_alpha, e.blast_alpha) << k;
    }
    if (!(d.parts & step_part::turtle))
        return;
    const drawn_turtle &s = d.turtle, &t = e.turtle;
    EXPECT_EQ(s.x, t.x) << k;
    EXPECT_EQ(s.y, t.y) << k;
    EXPECT_EQ(s.head, t.head) << k;
    EXPECT_EQ(s.ttl, t.ttl) << k;
    EXPECT_EQ(s.score, t.score) << k;
    EXPECT_EQ(s.ncoin, t.ncoin) << k;
    EXPECT_EQ(s.team, t.team) << k;
    EXPECT_EQ(s.flags, t.flags) << k;
    EXPECT_EQ(s.eye, t.eye) << k;
    EXPECT_EQ(s.radar, t.radar) << k;
    expect_point(s.eye_at, t.eye_at, "eye target");
    expect_point(s.radar_at, t.radar_at, "radar target");
}

void expect_same_frame(const recorded_frame& f, const recorded_frame& g)
{
    EXPECT_EQ(f.time_us, g.time_us);
    EXPECT_EQ(f.dropped_before, g.dropped_before);
    const frame_scene &a = f.scene, &b = g.scene;
    EXPECT_EQ(a.tick, b.tick);
    EXPECT_EQ(a.floor.repaint, b.floor.repaint);
    expect_rgb(a.floor.color, b.floor.color, "floor colour");
    EXPECT_EQ(a.floor.battle, b.floor.battle);
    EXPECT_EQ(a.modes.battle_mode, b.modes.battle_mode);
    EXPECT_EQ(a.modes.walls_solid, b.modes.walls_solid);
    EXPECT_EQ(a.modes.maze_mode, b.modes.maze_mode);
    EXPECT_EQ(a.modes.show_scores, b.modes.show_scores);
    EXPECT_EQ(a.modes.show_names, b.modes.show_names);
    expect_rgb(a.modes.background, b.modes.background, "background");
    ASSERT_EQ(a.turtle_count, b.turtle_count);
    for (int i = 0; i < MAX_TURTLE; i++) {
        const scene_turtle &s = a.turtles[i], &t = b.turtles[i];
        EXPECT_EQ(s.flags, t.flags) << i;
        EXPECT_EQ(s.events, t.events) << i;
        EXPECT_EQ(s.generation, t.generation) << i;
        EXPECT_EQ(s.x, t.x) << i;
        EXPECT_EQ(s.y, t.y) << i;
        EXPECT_EQ(s.head, t.head) << i;
        EXPECT_EQ(s.bx, t.bx) << i;
        EXPECT_EQ(s.by, t.by) << i;
        EXPECT_EQ(s.ttl, t.ttl) << i;
        EXPECT_EQ(s.blast_frames_left, t.blast_frames_left) << i;
        EXPECT_EQ(s.score, t.score) << i;
        EXPECT_EQ(s.team, t.team) << i;
        EXPECT_EQ(s.ncoin, t.ncoin) << i;
        EXPECT_STREQ(s.name, t.name) << i;
    }
    ASSERT_EQ(a.wall_count, b.wall_count);
    for (int i = 0; i < a.wall_count; i++) {
        EXPECT_EQ(a.walls[i].x1, b.walls[i].x1);
        EXPECT_EQ(a.walls[i].y2, b.walls[i].y2);
        EXPECT_EQ(a.walls[i].nx, b.walls[i].nx);
        EXPECT_EQ(a.walls[i].flags, b.walls[i].flags);
    }
    EXPECT_EQ(a.coin_count, b.coin_count);
    EXPECT_EQ(a.coin_bank, b.coin_bank);
    for (int i = 0; i < MAX_COIN; i++) {
        EXPECT_EQ(a.coins[i].flags, b.coins[i].flags) << i;
        EXPECT_EQ(a.coins[i].x, b.coins[i].x) << i;
        EXPECT_EQ(a.coins[i].y, b.coins[i].y) << i;
        EXPECT_EQ(a.coins[i].ord, b.coins[i].ord) << i;
    }
    for (int i = 0; i < MAX_CARD; i++) {
        EXPECT_EQ(a.cards[i].flags, b.cards[i].flags) << i;
        EXPECT_EQ(a.cards[i].x, b.cards[i].x) << i;
        EXPECT_EQ(a.card_order[i], b.card_order[i]) << i;
    }
    ASSERT_EQ(a.erased_count, b.erased_count);
    for (int k = 0; k < a.erased_count; k++)
        EXPECT_TRUE(a.erased[k] == b.erased[k]) << k;
    ASSERT_EQ(a.marks.size(), b.marks.size());
    for (size_t k = 0; k < a.marks.size(); k++)
        expect_same_marks(a.marks[k], b.marks[k]);
    ASSERT_EQ(a.step_count, b.step_count);
    for (int k = 0; k < a.step_count; k++)
        expect_same_step(a.steps[k], b.steps[k], k);
}

drawn_turtle as_at_end(const scene_turtle& t)
{
    return {t.x, t.y, t.head, t.ttl, t.score, t.ncoin, t.team, t.flags, -1, -1, {0, 0}, {0, 0}};
}

// A field that changes a little in every frame, with every kind of part: the
// turtles move, one by its step before moving (as a robot is drawn), walls,
// coins and cards change now and then, every trail piece and curve call and
// every part of a battle step appear, the slots' turtles are born again, and
// the sight lines point at targets standing where the frame ends, where the
// frame before ended, or elsewhere.
class field_story {
public:
    // A fixed seed makes the same story on each run, so a failure can be repeated.
    explicit field_story(unsigned seed) : rng(seed) {}

    void next(recorded_frame& r, int n)
    {
        frame_scene& f = r.scene;
        const frame_scene before = f;
        f.tick = 1000 + 2 * static_cast<uint32_t>(n);
        r.time_us = 10000 * static_cast<uint64_t>(n) + static_cast<uint64_t>(n % 3);
        f.floor.repaint = n % 17 == 0;
        f.modes.battle_mode = (n / 20) % 2;
        f.modes.show_scores = f.modes.show_names = f.modes.battle_mode;
        f.modes.walls_solid = f.modes.battle_mode;
        f.modes.background = {n % 40 == 39 ? 1.0 : 0.0, 0.25, 0.5};
        f.floor.color = f.modes.background;
        f.floor.battle = f.modes.battle_mode;
        f.turtle_count = 3 + n % 5;
        for (int i = 0; i < MAX_TURTLE; i++) {
            scene_turtle& t = f.turtles[i];
            if (i >= f.turtle_count) {
                std::memset(&t, 0, sizeof t);
                continue;
            }
            if (t.flags == 0) {
                t.flags = flag::alive | flag::pen_down;
                t.score = 100;
                t.generation++;
                std::snprintf(t.name, sizeof t.name, "turtle \"%d\"", i);
            }
            t.x += unit(rng) * 3;
            t.y -= unit(rng) * 2;
            t.head += (i % 2) ? 3.5 : 0;
            t.events = (n + i) % 7 == 0 ? event::got_hit | event::collide_wall : 0;
            if (n % 9 == i)
                t.bx = t.x, t.by = t.y, t.flags |= flag::firing;
            t.ttl = (i == 2 && n > 30) ? 50 - (n - 30) % 50 : 0;
            t.team = i % 3;
            t.ncoin = n / 10;
        }
        f.wall_count = 8 + (n / 25) % 3 * 2;
        for (int i = 0; i < f.wall_count; i++)
            f.walls[i] = {static_cast<double>(i), -1.5 * i, 200.0, i * 0.1, 0.0, 1.0,
                          i % 2 ? wall_flag::back_face : 0};
        for (int i = f.wall_count; i < MAX_WALL; i++)
            f.walls[i] = wall{};
        if (n % 6 == 0) {
            const int c = n % MAX_COIN;
            f.coins[c] = {coin_flag::active, unit(rng) * 200, unit(rng) * 200, n / 6};
            f.coin_count = std::max(f.coin_count, c + 1);
            f.coin_bank = MAX_COIN - f.coin_count;
        }
        if (n % 11 == 5) {
            const int s = n % MAX_CARD;
            f.cards[s] = {unit(rng) * 100, unit(rng) * 100, card_flag::active};
            std::rotate(f.card_order.begin(), f.card_order.begin() + 1, f.card_order.end());
        }
        // Now and then a turtle's drawings go (two owners every 13th frame).
        f.erased_count = 0;
        if (n % 13 == 6) {
            scene_add_erase(f, {n % MAX_TURTLE, static_cast<uint32_t>(n)});
            scene_add_erase(f, {(n + 1) % MAX_TURTLE, 0});
        }
        marks(f, n);
        steps(f, before, n);
    }

private:
    std::mt19937 rng;
    std::uniform_real_distribution<double> unit{-1.0, 1.0};

    // Marks as the field step makes them: zero where they are not used.
    void marks(frame_scene& f, int n)
    {
        f.marks.clear();
        for (int i = 0; i < f.turtle_count && i < 3; i++) {
            owned_marks o{};
            o.owner = {i, f.turtles[i].generation + (n % 13 == 0 ? 1u : 0u)};
            floor_marks& m = o.marks;
            m.piece = static_cast<piece_kind>((n + i) % 4);
            if (m.piece != piece_kind::none) {
                m.piece_size = 1 + i;
                m.corner_count = m.piece == piece_kind::polygon ? 3 + n % 4 : m.piece == piece_kind::line ? 2 : 1;
                for (int k = 0; k < m.corner_count; k++)
                    m.corners[k] = {{f.turtles[i].x + k, f.turtles[i].y}, {0.1 * k, 0.5, 1.0}};
            }
            m.curve = static_cast<curve_call>((n + 2 * i) % 6);
            if (m.curve != curve_call::none) {
                const curve_arity arity = curve_call_arity(m.curve);
                for (int k = 0; k < arity.points; k++)
                    m.curve_points[k] = {f.turtles[i].x - 2 * k, f.turtles[i].y + k};
                for (int k = 0; k < arity.widths; k++)
                    m.curve_widths[k] = 2 + 0.5 * k;
                m.dab_color = {1, 0.5, 0.25};
            }
            m.has_label = (n + i) % 5 == 0;
            if (m.has_label) {
                m.label_at = {f.turtles[i].x, f.turtles[i].y};
                m.label_color = {0, 1, 0};
                std::snprintf(m.label, sizeof m.label, "label %d of %d", n, i);
            }
            f.marks.push_back(o);
        }
    }

    void steps(frame_scene& f, const frame_scene& before, int n)
    {
        f.step_count = 0;
        for (int i = 0; i < f.turtle_count; i++) {
            scene_step& s = f.steps[f.step_count++];
            s = scene_step{};
            s.tid = i;
            const scene_turtle& t = f.turtles[i];
            if (t.flags & flag::firing) {
                s.parts |= step_part::bullet;
                s.bullet = {t.bx, t.by};
                if (n % 2 == 0) {
                    s.parts |= step_part::bullet_stop;
                    s.bullet_stop = {t.bx + 2, t.by};
                }
            }
            s.parts |= step_part::turtle;
            drawn_turtle& d = s.turtle;
            d = as_at_end(t);
            if (i == 1) {
                // Drawn where the frame before left it, then moved.
                d.x = before.turtles[i].x;
                d.y = before.turtles[i].y;
                d.head = before.turtles[i].head;
            }
            if (i == 2) {
                d.ttl += 1;
                d.score += 30;
                d.x += 0.5;
            }
            if (i == 0 && n % 4 == 1) {
                d.eye = 1;
                d.eye_at = {before.turtles[1].x, before.turtles[1].y};
                d.radar = 2;
                d.radar_at = n % 8 == 1 ? point{f.turtles[2].x, f.turtles[2].y} : point{7.5, -3.25};
            }
            if (t.ttl > 35)
                s.parts |= step_part::explosion;
            if (n % 5 == i) {
                s.parts |= step_part::blast;
                s.blast = {t.bx, t.by};
                s.blast_alpha = 0.04 * (n % 25 + 1);
            }
        }
    }
};

// A story frame: blank, with room for its marks.
std::unique_ptr<recorded_frame> blank_story_frame()
{
    auto f = std::make_unique<recorded_frame>();
    blank_frame(*f);
    return f;
}

// Writes `count` frames of the story to path, keeping a copy of each.
std::vector<std::unique_ptr<recorded_frame>> write_story(const std::string& path, int count, int key_interval)
{
    frame_recorder recorder(false, RECORD_QUEUE, key_interval);
    std::string error;
    EXPECT_TRUE(recorder.open(path.c_str(), error)) << error;
    field_story story(7);
    const auto f = blank_story_frame();
    std::vector<std::unique_ptr<recorded_frame>> frames;
    for (int n = 0; n < count; n++) {
        story.next(*f, n);
        frames.push_back(std::make_unique<recorded_frame>(*f));
        // The queue is long; a slow disk only delays, and marks the frames lost.
        for (uint32_t lost = 0; !recorder.frame_end(f->scene, f->time_us); lost++) {
            frames.back()->dropped_before = lost + 1;
            std::this_thread::yield();
        }
    }
    recorder.close();
    return frames;
}

int read_all(const std::string& path, const std::vector<std::unique_ptr<recorded_frame>>& expected, bool& cut_off)
{
    recording_reader reader;
    std::string error;
    EXPECT_TRUE(reader.open(path.c_str(), error)) << error;
    std::size_t n = 0;
    while (const recorded_frame* f = reader.next()) {
        if (n >= expected.size()) {
            ADD_FAILURE() << "more frames than were written";
            break;
        }
        expect_same_frame(*expected[n], *f);
        n++;
    }
    cut_off = reader.cut_off();
    return static_cast<int>(n);
}

TEST(Recording, FramesComeBackAsTheyWereAcrossKeyFramesAndFromTheStartAgain)
{
    const std::string path = temp_path("round.qvr");
    const auto frames = write_story(path, 120, 50);
    bool cut_off = true;
    EXPECT_EQ(read_all(path, frames, cut_off), 120);
    EXPECT_FALSE(cut_off);

    recording_reader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path.c_str(), error));
    for (std::size_t n = 0; n < 60; n++) {
        // A look at the next frame tells its time, and whether it draws the
        // floor afresh (a repaint or an erase), before it is read.
        uint64_t time_us = 0;
        bool afresh = false;
        ASSERT_TRUE(reader.peek(time_us, afresh));
        EXPECT_EQ(time_us, frames[n]->time_us);
        EXPECT_EQ(afresh, frames[n]->scene.floor.repaint || frames[n]->scene.erased_count > 0) << n;
        ASSERT_NE(reader.next(), nullptr);
    }
    reader.rewind();
    const recorded_frame* first = reader.next();
    ASSERT_NE(first, nullptr);
    expect_same_frame(*frames[0], *first);
    std::remove(path.c_str());
}

TEST(Recording, CutOffOrDamagedFileReadsUpToItsLastWholeFrame)
{
    const std::string path = temp_path("whole.qvr");
    const auto frames = write_story(path, 80, 30);
    const std::vector<char> bytes = file_bytes(path);
    const std::string cut = temp_path("cut.qvr");
    int before = 0;
    // Lengths rise from a fifth of the file to all but its last byte, so the number of frames read
    // may not fall from one round to the next.
    for (size_t length : {bytes.size() / 5, bytes.size() / 2, bytes.size() * 4 / 5, bytes.size() - 1}) {
        put_bytes(cut, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        bool cut_off = false;
        const int n = read_all(cut, frames, cut_off);
        EXPECT_TRUE(cut_off) << length;
        EXPECT_GE(n, before) << length;
        // The limit of 40 applies only to the first cut, the one below half the file; for the
        // others 81 just says that no more than the 80 written frames appear.
        EXPECT_LT(n, length < bytes.size() / 2 ? 40 : 81) << length;
        before = n;
    }
    // Only the stream's check sum is missing: every frame is whole.
    EXPECT_EQ(before, 80);

    // Damage in the middle: the frames before it are read, then it ends.
    std::vector<char> damaged = bytes;
    // Exclusive or with a value other than 0 changes every one of the 64 bytes, whatever it held
    // before.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; i++)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    put_bytes(cut, damaged);
    bool cut_off = false;
    // read_all also compares the frames, so those read ahead of the damage must be right and not
    // merely present.
    const int n = read_all(cut, frames, cut_off);
    EXPECT_TRUE(cut_off);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 80);
    std::remove(path.c_str());
    std::remove(cut.c_str());
}

// The frames of the recording at `path`: the first `checked` must be those
// written; what follows is only counted (after damage it may be anything
// that still decodes, until the stream's check sum or a malformed record).
int read_checked(const std::string& path, const std::vector<std::unique_ptr<recorded_frame>>& expected,
                 int checked, bool& cut_off)
{
    recording_reader reader;
    std::string error;
    EXPECT_TRUE(reader.open(path.c_str(), error)) << error;
    int n = 0;
    for (const recorded_frame* f = reader.next(); f; f = reader.next(), n++)
        if (n < checked)
            expect_same_frame(*expected[static_cast<size_t>(n)], *f);
    cut_off = reader.cut_off();
    return n;
}

// A small recording cut at every byte, and damaged at every byte: a cut gives
// the frames written up to the last whole one and a longer cut never fewer;
// damage gives every frame that a cut just before it gives, as written, and
// is reported, unless it fell on bits that zlib skips (the padding of an
// empty block), when every frame comes back as written.
TEST(Recording, EveryCutAndEveryDamagedByteKeepsTheWholeFramesBeforeIt)
{
    // Thousands of readers, each with its buffers: as in the program, the
    // freed memory is kept rather than faulted in afresh for each.
    heap_keep_freed_memory();
    const std::string path = temp_path("every.qvr");
    const auto frames = write_story(path, 12, 5);
    const std::vector<char> bytes = file_bytes(path);
    const std::string cut = temp_path("every-cut.qvr");
    std::vector<int> whole(bytes.size() + 1, 0);
    for (size_t length = RECORDING_HEADER_SIZE; length <= bytes.size(); length++) {
        SCOPED_TRACE(length);
        put_bytes(cut, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        bool cut_off = false;
        whole[length] = read_checked(cut, frames, static_cast<int>(frames.size()), cut_off);
        ASSERT_GE(whole[length], whole[length - 1]);
        if (HasFailure())
            break;
    }
    ASSERT_EQ(whole[bytes.size()], 12);

    for (size_t at = RECORDING_HEADER_SIZE; at < bytes.size(); at++) {
        SCOPED_TRACE(at);
        std::vector<char> damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x24);
        put_bytes(cut, damaged);
        bool cut_off = false;
        const int n = read_checked(cut, frames, whole[at], cut_off);
        ASSERT_GE(n, whole[at]);
        if (!cut_off) {
            ASSERT_EQ(read_all(cut, frames, cut_off), 12);
        }
        if (HasFailure())
            break;
    }
    std::remove(path.c_str());
    std::remove(cut.c_str());
}

// A key record of the first version, as that version wrote it: two turtles,
// a line, and the turtle sweep as drawing calls (their codes: bullet 0,
// stop 1, turtle 2, explosion 3, end of the turtle 4, blast 5), which
// `calls` writes.
std::vector<uint8_t> first_version_record(void (*calls)(byte_writer&))
{
    std::vector<uint8_t> body;
    byte_writer w(body);
    w.u8(1);      // a frame record
    w.uvar(0x1F); // a key record with modes, walls, coins and cards
    w.svar(5);    // tick
    w.svar(100);  // time
    w.uvar(0);    // frames lost before it
    for (int mode = 0; mode < 5; mode++)
        w.svar(mode == 0);
    for (int colour = 0; colour < 6; colour++)
        w.f64(0);
    w.svar(1);    // the battle floor
    w.uvar(2);
    for (int t = 0; t < 2; t++) {
        w.uvar(0x1 | 0x4 | 0x8); // flags, x, y
        w.uvar(flag::alive);
        w.f64(10.0 * (t + 1));
        w.f64(-5);
    }
    w.uvar(0);    // walls
    w.svar(0);    // coins
    w.svar(MAX_COIN);
    w.uvar(0);
    for (int c = 0; c < MAX_CARD; c++) {
        w.svar(0);
        w.f64(0);
        w.f64(0);
    }
    for (int c = 0; c < MAX_CARD; c++)
        w.u8(static_cast<uint8_t>(c));
    w.uvar(1);    // one mark of turtle 1, without a generation
    w.u8(1);
    w.u8(static_cast<uint8_t>(piece_kind::line));
    w.f64(2);
    w.u8(2);
    for (int k = 0; k < 2; k++) {
        w.f64(k);
        w.f64(k);
        for (int c = 0; c < 3; c++)
            w.f64(0.5);
    }
    w.u8(0);      // no curve
    w.u8(0);      // no label
    calls(w);
    std::vector<uint8_t> record;
    byte_writer(record).uvar(body.size());
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// A file of the first version holding the record; the reader, opened on it.
void open_first_version(const std::string& path, std::vector<uint8_t> record, recording_reader& reader)
{
    {
        recording_writer writer(4);
        std::string error;
        ASSERT_TRUE(writer.open(path.c_str(), error)) << error;
        ASSERT_TRUE(writer.push(record, true));
        writer.close();
    }
    std::vector<char> bytes = file_bytes(path);
    bytes[sizeof RECORDING_MAGIC] = 1;
    put_bytes(path, bytes);
    std::string error;
    ASSERT_TRUE(reader.open(path.c_str(), error)) << error;
}

TEST(Recording, AFirstVersionRecordingIsReadIntoScenesOfBattleSteps)
{
    const std::string path = temp_path("first.qvr");
    recording_reader reader;
    open_first_version(path, first_version_record([](byte_writer& w) {
        w.uvar(9);
        w.u8(0), w.f64(1), w.f64(2);           // turtle 0's bullet
        w.u8(1), w.f64(3), w.f64(2);           // stopped
        w.u8(2), w.u8(0), w.uvar(0);           // turtle 0 as at the end of the frame
        w.u8(3), w.u8(0);                      // exploding
        w.u8(4), w.u8(0);
        w.u8(5), w.f64(3), w.f64(2), w.f64(1); // the blast
        w.u8(5), w.f64(7), w.f64(8), w.f64(0.5); // another turtle's blast, a dead one's
        w.u8(2), w.u8(1), w.uvar(0);           // turtle 1
        w.u8(4), w.u8(1);
    }), reader);
    const recorded_frame* f = reader.next();
    ASSERT_NE(f, nullptr);
    const frame_scene& s = f->scene;
    EXPECT_EQ(s.tick, 5u);
    EXPECT_TRUE(s.floor.battle);
    ASSERT_EQ(s.marks.size(), 1u);
    EXPECT_EQ(s.marks[0].owner.tid, 1);
    EXPECT_EQ(s.marks[0].owner.generation, 0u);
    EXPECT_EQ(s.marks[0].marks.corners[1].at.x, 1);
    // Each call a part of the step before when it comes later in a step's
    // drawing, else a step of its own: the order drawn is the order recorded.
    ASSERT_EQ(s.step_count, 3);
    EXPECT_EQ(s.steps[0].tid, 0);
    EXPECT_EQ(s.steps[0].parts, step_part::all);
    EXPECT_EQ(s.steps[0].bullet_stop.x, 3);
    EXPECT_EQ(s.steps[0].turtle.x, 10);
    EXPECT_EQ(s.steps[0].blast_alpha, 1);
    EXPECT_EQ(s.steps[1].parts, step_part::blast);
    EXPECT_EQ(s.steps[1].blast.x, 7);
    EXPECT_EQ(s.steps[2].tid, 1);
    EXPECT_EQ(s.steps[2].parts, step_part::turtle);
    EXPECT_EQ(s.steps[2].turtle.x, 20);
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_FALSE(reader.cut_off());

    // An explosion over a turtle not drawn just before it is no record.
    recording_reader broken;
    open_first_version(path, first_version_record([](byte_writer& w) {
        w.uvar(3);
        w.u8(2), w.u8(0), w.uvar(0);
        w.u8(4), w.u8(0);
        w.u8(3), w.u8(1);
    }), broken);
    EXPECT_EQ(broken.next(), nullptr);
    EXPECT_TRUE(broken.cut_off());
    std::remove(path.c_str());
}

TEST(Recording, RefusesWhatIsNotARecordingOfAVersionItReads)
{
    const std::string path = temp_path("refused.qvr");
    uint8_t header[RECORDING_HEADER_SIZE];
    recording_header(header);
    header[sizeof RECORDING_MAGIC] = 7; // version 7
    uint8_t none[RECORDING_HEADER_SIZE];
    recording_header(none);
    none[sizeof RECORDING_MAGIC] = 0;   // before the first
    struct {
        std::vector<char> bytes;
        const char* message;
    } cases[] = {
        {{}, "is not a Quorvane recording"},
        {{'{', '"', 'm', 'o', 'd', 'e', '"', ':', '1', '}', '\n', ' ', ' '}, "is not a Quorvane recording"},
        {{'Q', 'V', 'R', 'E', 'C'}, "is not a Quorvane recording"},
        {std::vector<char>(header, header + sizeof header), "version 7, which this program cannot read"},
        {std::vector<char>(none, none + sizeof none), "version 0, which this program cannot read"},
    };
    for (const auto& c : cases) {
        put_bytes(path, c.bytes);
        recording_reader reader;
        std::string error;
        EXPECT_FALSE(reader.open(path.c_str(), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    std::remove(path.c_str());
    recording_reader reader;
    std::string error;
    EXPECT_FALSE(reader.open(path.c_str(), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(Recording, RefusesAtOnceWhatIsNotARegularFile)
{
    // A replay reads the file twice: a pipe, even one that holds a whole
    // header, could give it only once; a FIFO with no writer would hold
    // open() for good, and /dev/zero would be counted for ever.
    uint8_t header[RECORDING_HEADER_SIZE];
    recording_header(header);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], header, sizeof header), static_cast<ssize_t>(sizeof header));
    close(ends[1]);
    const std::string fifo = temp_path("nobody-writes.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = temp_path("a-folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string not_regular = ": not a regular file (a pipe, a socket or a device)";
    for (const std::string& path : {"/dev/fd/" + std::to_string(ends[0]), fifo, std::string("/dev/zero"), folder}) {
        recording_reader reader;
        std::string error;
        EXPECT_FALSE(reader.open(path.c_str(), error)) << path;
        EXPECT_EQ(error, path + (path == folder ? ": a folder, not a file" : not_regular));
    }
    close(ends[0]);
    std::remove(fifo.c_str());
    rmdir(folder.c_str());
}

// The disk is a pipe that nobody reads for a while: the writer thread blocks
// in its write, the queue fills, and frames are lost until the pipe is read.
TEST(Recording, FramesLostToAFullQueueLeaveAMarkedGap)
{
    const std::string fifo = temp_path("slow.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int drain = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(drain, 0);
    frame_recorder recorder(false, 4, KEY_INTERVAL);
    std::string error;
    ASSERT_TRUE(recorder.open(fifo.c_str(), error)) << error;

    std::mt19937 rng(3);
    const auto f = blank_story_frame();
    auto frame_with_noise = [&rng, &f](int n) {
        frame_scene& s = f->scene;
        s.tick = static_cast<uint32_t>(n);
        f->time_us = 10000u * static_cast<uint64_t>(n);
        s.turtle_count = MAX_TURTLE;
        for (scene_turtle& t : s.turtles) {
            t.flags = flag::alive;
            for (size_t i = 0; i + 1 < sizeof t.name; i++)
                t.name[i] = static_cast<char>('a' + rng() % 26); // no compressor shrinks this much
            t.name[sizeof t.name - 1] = '\0';
        }
        // One floor mark and one battle step a frame; every fourth frame
        // erases the drawings of the one before.
        s.marks.assign(1, owned_marks{});
        s.marks[0].owner.tid = n % MAX_TURTLE;
        s.erased_count = 0;
        if (n % 4 == 2)
            scene_add_erase(s, {(n - 1) % MAX_TURTLE, 0});
        s.step_count = 1;
        s.steps[0] = scene_step{};
        s.steps[0].tid = n % MAX_TURTLE;
        s.steps[0].parts = step_part::bullet;
        s.steps[0].bullet = {static_cast<double>(n), 0};
    };
    // Each frame that gets through after a gap says how many were lost in
    // it, and has their marks before its own, less those that a later
    // frame's erase took; and the lost frames' erases before its own; not
    // their steps.
    std::vector<std::unique_ptr<recorded_frame>> kept;
    std::vector<owned_marks> lost_marks;
    std::vector<mark_owner> lost_erases;
    int n = 0, lost = 0;
    uint32_t in_gap = 0;
    auto erase_lost = [&lost_marks](const frame_scene& by) {
        for (int i = 0; i < by.erased_count; i++)
            std::erase_if(lost_marks, [&](const owned_marks& m) { return m.owner == by.erased[i]; });
    };
    auto push = [&] {
        frame_with_noise(n++);
        auto copy = std::make_unique<recorded_frame>(*f);
        erase_lost(f->scene);
        if (!recorder.frame_end(f->scene, f->time_us)) {
            lost++;
            in_gap++;
            for (int i = 0; i < f->scene.erased_count; i++)
                lost_erases.push_back(f->scene.erased[i]);
            lost_marks.push_back(f->scene.marks[0]);
            return;
        }
        frame_scene& erasing = copy->scene;
        const frame_scene own = erasing;
        erasing.erased_count = 0;
        for (const mark_owner& o : lost_erases)
            scene_add_erase(erasing, o);
        for (int i = 0; i < own.erased_count; i++)
            scene_add_erase(erasing, own.erased[i]);
        lost_erases.clear();
        std::vector<owned_marks>& marks = copy->scene.marks;
        marks.insert(marks.begin(), lost_marks.begin(), lost_marks.end());
        marks.resize(std::min<size_t>(marks.size(), MAX_FRAME_MARKS));
        lost_marks.clear();
        copy->dropped_before = in_gap;
        in_gap = 0;
        kept.push_back(std::move(copy));
    };
    // Five losses in a row: the writer is stuck in the pipe.
    while (n < 10000 && in_gap < 5)
        push();
    ASSERT_EQ(in_gap, 5u);

    std::vector<char> bytes;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buf[65536];
        for (;;) {
            const ssize_t got = read(drain, buf, sizeof buf);
            if (got > 0)
                bytes.insert(bytes.end(), buf, buf + got);
            else if (got == 0 && done)
                return;
            else
                usleep(1000);
        }
    });
    const size_t before_gap = kept.size();
    for (int tries = 0; tries < 100000 && kept.size() < before_gap + 3; tries++)
        push();
    ASSERT_EQ(kept.size(), before_gap + 3);
    EXPECT_GE(kept[before_gap]->dropped_before, 5u);
    recorder.close();
    done = true;
    reader.join();
    close(drain);
    EXPECT_EQ(recorder.frames_dropped(), static_cast<uint32_t>(lost));

    const std::string path = temp_path("gap.qvr");
    put_bytes(path, bytes);
    bool cut_off = true;
    EXPECT_EQ(read_all(path, kept, cut_off), static_cast<int>(kept.size()));
    EXPECT_FALSE(cut_off);
    std::remove(path.c_str());
    std::remove(fifo.c_str());
}

// The disk is a pipe that nobody ever reads: closing gives the file up by its
// deadline rather than waiting for good, and the frames after it are neither
// recorded nor counted as lost.
TEST(Recording, ClosingGivesUpADestinationThatTakesNothing)
{
    const std::string fifo = temp_path("stalled.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int held = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    frame_recorder recorder(false, 4, KEY_INTERVAL);
    std::string error;
    ASSERT_TRUE(recorder.open(fifo.c_str(), error)) << error;
    // The pipe filled to the brim behind the header.
    const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::vector<char> page(4096, 'x');
    while (write(filler, page.data(), page.size()) > 0 || write(filler, page.data(), 1) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);
    close(filler);
    const auto blank = blank_story_frame();
    int n = 0;
    while (n < 100 && recorder.frame_end(blank->scene, 0))
        n++;
    ASSERT_LT(n, 100) << "the queue never filled";
    const uint32_t dropped = recorder.frames_dropped();

    const auto start = std::chrono::steady_clock::now();
    recorder.close(std::chrono::milliseconds(100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(recorder.frame_end(blank->scene, 0));
    EXPECT_EQ(recorder.frames_dropped(), dropped) << "a frame after the close counted as lost";
    close(held);
    std::remove(fifo.c_str());
}

} // namespace
