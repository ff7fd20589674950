// The replay player as the frames' source: frames come at REPLAY_RATE a
// second whatever times they were recorded at (all these at one moment), the
// records that fell due go into one displayed frame (all their floor marks,
// the last one's scene) up to the next repaint, the last frame stays, and
// pausing, single steps, the speed, jumps to any frame and a paused start do
// what the keys and the browsers' controls say. The replay's clock is the
// test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/field_source.h"
#include "record/byte_codec.h"
#include "record/frame_codec.h"
#include "record/frame_recorder.h"
#include "record/recording_writer.h"
#include "record/replay_player.h"
#include "web/routing.h"
#include "web/snapshot_cache.h"
#include "world_fixture.h"

namespace {

// What a displayed frame's scene shows: its marks, its tick, its turtles as drawn.
std::vector<std::string> scene_lines(const frame_scene& s)
{
    std::vector<std::string> lines;
    for (const owned_marks& m : s.marks)
        lines.push_back("marks " + std::to_string(m.owner.tid) + " " + std::to_string(m.marks.corners[0].at.x));
    lines.push_back("scene " + std::to_string(s.tick));
    for (int k = 0; k < s.step_count; k++)
        if (s.steps[k].parts & step_part::turtle)
            lines.push_back("turtle " + std::to_string(s.steps[k].turtle.x));
    return lines;
}

replay_clock::time_point test_now{};

replay_clock::time_point test_clock()
{
    return test_now;
}

// The test's clock moves on by `ms` milliseconds.
void later(int ms)
{
    test_now += std::chrono::milliseconds(ms);
}

class replay_player_test : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "quorvane-player-" + std::to_string(getpid()) + ".qvr";

    // Ten frames at the same moment: frame k (from 1) draws a line at x = k
    // and shows turtle 0 at x = k; frame 6 repaints the floor.
    void SetUp() override
    {
        frame_recorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path.c_str(), error)) << error;
        auto f = std::make_unique<recorded_frame>();
        blank_frame(*f);
        frame_scene& s = f->scene;
        for (int k = 1; k <= 10; k++) {
            s.tick = static_cast<uint32_t>(k);
            s.floor.repaint = k == 1 || k == 6;
            s.turtle_count = 1;
            s.turtles[0].flags = flag::alive;
            s.turtles[0].x = k;
            owned_marks m{};
            m.marks.piece = piece_kind::line;
            m.marks.corner_count = 2;
            m.marks.corners[0].at = {static_cast<double>(k), 0};
            s.marks.assign(1, m);
            s.steps[0] = scene_step{};
            s.steps[0].parts = step_part::turtle;
            s.steps[0].turtle = {static_cast<double>(k), 0, 0, 0, 0, 0, 0, flag::alive, -1, -1, {0, 0}, {0, 0}};
            s.step_count = 1;
            ASSERT_TRUE(recorder.frame_end(s, 0));
        }
        recorder.close();
        replay_use_clock(test_clock);
        ASSERT_TRUE(replay_open(path.c_str(), error, speed, start_paused)) << error;
        ASSERT_TRUE(replaying());
    }

    void TearDown() override
    {
        replay_close();
        replay_use_clock(nullptr);
        std::remove(path.c_str());
    }

    double speed = 1;
    bool start_paused = false;

    // A browser's control, answered with the position.
    static std::string post(const char* target)
    {
        const std::string line = std::string("POST ") + target + " HTTP/1.1";
        http_request request(line.c_str());
        request.post = true;
        std::optional<document> answer = route_request(request);
        return answer ? std::string(answer->data()) : "";
    }

    // One displayed frame; whether it repainted the floor, and what it showed.
    bool shown(std::vector<std::string>& out)
    {
        const frame_scene& s = field_frame();
        last_shown = &s;
        out = scene_lines(s);
        return s.floor.repaint;
    }

    const frame_scene* last_shown = nullptr;

    static std::vector<std::string> frames(int from, int to)
    {
        std::vector<std::string> out;
        for (int k = from; k <= to; k++)
            out.push_back("marks 0 " + std::to_string(static_cast<double>(k)));
        out.push_back("scene " + std::to_string(to));
        out.push_back("turtle " + std::to_string(static_cast<double>(to)));
        return out;
    }
};

TEST_F(replay_player_test, frames_come_at_the_replay_rate_together_up_to_a_repaint)
{
    std::vector<std::string> got;
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 1));
    later(40); // four frames fell due
    EXPECT_FALSE(shown(got));
    EXPECT_EQ(got, frames(2, 5));
    EXPECT_EQ(replay_where().frame, 5u);
    EXPECT_EQ(replay_where().frames, 10u);
    EXPECT_DOUBLE_EQ(replay_where().seconds, 0.04);
    EXPECT_DOUBLE_EQ(replay_where().duration, 0.09);
    EXPECT_FALSE(replay_where().ended);
    later(5); // not yet the next, which repaints: this frame does not
    EXPECT_FALSE(shown(got));
    EXPECT_EQ(got, (std::vector<std::string>{"scene 5", "turtle 5.000000"}));
    later(1000);
    EXPECT_TRUE(shown(got)); // frame 6 repaints: a displayed frame of its own
    EXPECT_EQ(got, frames(6, 10));
    EXPECT_TRUE(replay_where().ended);
    // The last frame stays: its scene again, no marks drawn twice.
    EXPECT_FALSE(shown(got));
    EXPECT_EQ(got, (std::vector<std::string>{"scene 10", "turtle 10.000000"}));
}

TEST_F(replay_player_test, browsers_see_the_frame_shown_and_the_world_tables_stay_as_they_were)
{
    world_clear();
    std::vector<std::string> got;
    shown(got);
    later(40);
    shown(got);
    const std::string turtles_doc(snapshot_document(snapshot::turtles).data());
    EXPECT_NE(turtles_doc.find("\"tid\":0,\"time\":5,"), std::string::npos) << turtles_doc;
    EXPECT_NE(turtles_doc.find("\"x\":5.000000,"), std::string::npos) << turtles_doc;
    const std::string camera(route_request({"GET /$0/camera HTTP/1.1"})->data());
    EXPECT_EQ(camera.rfind("{\"x0\":5.000000,", 0), 0u) << camera;
    EXPECT_EQ(turtle_count, 0);
    EXPECT_EQ(turtles[0].flags, 0u);
    later(1000);
    shown(got);
    EXPECT_NE(std::string(snapshot_document(snapshot::turtles).data()).find("\"x\":10.000000,"), std::string::npos);
}

TEST_F(replay_player_test, keys_pause_step_change_speed_and_start_again)
{
    std::vector<std::string> got;
    shown(got);
    later(40);
    shown(got);
    replay_single_step();
    EXPECT_TRUE(shown(got)); // frame 6 repaints
    EXPECT_EQ(got, frames(6, 6));
    EXPECT_TRUE(replay_where().paused);
    later(1000);
    EXPECT_FALSE(shown(got));
    EXPECT_EQ(got, (std::vector<std::string>{"scene 6", "turtle 6.000000"})); // paused
    replay_single_step();
    shown(got);
    EXPECT_EQ(got, frames(7, 7));
    // Steps asked for faster than frames are drawn are each shown.
    replay_single_step();
    replay_single_step();
    shown(got);
    EXPECT_EQ(got, frames(8, 8));
    shown(got);
    EXPECT_EQ(got, frames(9, 9));
    EXPECT_TRUE(replay_where().paused);
    replay_toggle_pause();
    EXPECT_FALSE(replay_where().paused);
    // Playing goes on from the frame stepped to, not from where the clock was.
    later(10);
    shown(got);
    EXPECT_EQ(got, frames(10, 10));

    replay_restart();
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 1));
    // Twice as fast: 20 ms bring four frames.
    replay_faster();
    later(20);
    shown(got);
    EXPECT_EQ(got, frames(2, 5));

    for (int k = 0; k < 10; k++)
        replay_faster();
    EXPECT_EQ(replay_where().speed, REPLAY_MAX_SPEED);
    for (int k = 0; k < 20; k++)
        replay_slower();
    EXPECT_EQ(replay_where().speed, REPLAY_MIN_SPEED);
}

TEST_F(replay_player_test, a_jump_takes_the_frames_between_or_starts_again_and_then_plays_on)
{
    std::vector<std::string> got;
    shown(got);
    replay_seek(8);
    shown(got);
    EXPECT_EQ(got, frames(2, 5)); // up to the repaint
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(6, 8));
    later(10);
    shown(got);
    EXPECT_EQ(got, frames(9, 9));
    // Back: from the first frame again, the floor repainted.
    replay_seek(3);
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 3));
    EXPECT_EQ(replay_where().frame, 3u);
    // Beyond the end: the last frame, also as a browser asks for it.
    EXPECT_NE(post("/replay/seek/99999999999999999999").find("\"frames\":10"), std::string::npos);
    shown(got);
    shown(got);
    EXPECT_TRUE(replay_where().ended);
}

class watched_replay_test : public replay_player_test {
protected:
    void SetUp() override
    {
        start_paused = true;
        speed = 4;
        replay_player_test::SetUp();
    }
};

TEST_F(watched_replay_test, browsers_find_it_paused_on_its_first_frame_and_steer_it)
{
    std::vector<std::string> got;
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 1));
    later(1000);
    shown(got);
    EXPECT_EQ(replay_where().frame, 1u);
    EXPECT_TRUE(replay_where().paused);
    EXPECT_EQ(replay_where().speed, 4);
    // The browsers' controls, each answered with the position.
    EXPECT_NE(post("/replay/play").find("\"paused\":false"), std::string::npos);
    later(10); // four frames at four times the rate
    shown(got);
    EXPECT_EQ(got, frames(2, 5));
    EXPECT_NE(post("/replay/pause").find("\"paused\":true"), std::string::npos);
    post("/replay/seek/9");
    shown(got);
    shown(got);
    EXPECT_EQ(replay_where().frame, 9u);
    post("/replay/step");
    shown(got);
    EXPECT_EQ(got, frames(10, 10));
    EXPECT_NE(post("/replay/speed/0.25").find("\"speed\":0.250000"), std::string::npos);
    post("/replay/restart");
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 1));
    const std::string where = post("/replay/pause");
    EXPECT_NE(where.find("\"name\":\"quorvane-player-"), std::string::npos) << where;
    // What is no control gets the viewer page, as any unknown path does.
    for (const char* wrong : {"/replay/jump", "/replay/seek", "/replay/seek/-1", "/replay/speed/1e3", "/replay/play/1"})
        EXPECT_NE(post(wrong).rfind("{\"frame\"", 0), 0u) << wrong;
}

// A record that starts as one but does not decode, after whole frames: the
// replay plays the whole frames and ends there. A file that is cut or changed
// while it plays ends the replay at its last whole frame, and a time no record
// should have holds it a second at most.
class damaged_replay_test : public replay_player_test {
protected:
    void SetUp() override { replay_use_clock(test_clock); }

    // Frames 1 to `whole` (turtle 0 at x = k), then the `damaged` body, if any.
    void write(int whole, const std::vector<uint8_t>& damaged)
    {
        recording_writer writer(16);
        std::string error;
        ASSERT_TRUE(writer.open(path.c_str(), error)) << error;
        auto before = std::make_unique<recorded_frame>(), now = std::make_unique<recorded_frame>();
        blank_frame(*before);
        blank_frame(*now);
        for (int k = 1; k <= whole; k++) {
            now->scene.tick = static_cast<uint32_t>(k);
            now->scene.turtle_count = 1;
            now->scene.turtles[0].flags = flag::alive;
            now->scene.turtles[0].x = k;
            std::vector<uint8_t> record;
            encode_frame({now->scene, 0, 0, false, {}, {}}, *before, k == 1, record);
            ASSERT_TRUE(writer.push(record, k == 1));
            *before = *now;
        }
        if (!damaged.empty()) {
            std::vector<uint8_t> record;
            byte_writer w(record);
            w.uvar(damaged.size());
            record.insert(record.end(), damaged.begin(), damaged.end());
            ASSERT_TRUE(writer.push(record, false));
        }
        writer.close();
    }

    // A record body that follows one frame: a frame record (1) with these
    // sections, a tick later at the same time, then `rest`.
    static std::vector<uint8_t> body(uint64_t sections, const std::vector<uint8_t>& rest)
    {
        std::vector<uint8_t> out;
        byte_writer w(out);
        w.u8(1);
        w.uvar(sections);
        w.svar(1);
        w.svar(0);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }

    void expect_plays_one_frame_then_stays()
    {
        std::vector<std::string> got;
        shown(got); // the first frame; the next falls due only after it
        for (int k = 0; k < 3; k++) {
            later(1000);
            shown(got);
            EXPECT_EQ(got, std::vector<std::string>{"scene 1"}) << k;
            EXPECT_EQ(last_shown->turtles[0].x, 1.0);
            EXPECT_EQ(replay_where().frame, 1u);
            EXPECT_EQ(replay_where().frames, 1u);
            EXPECT_TRUE(replay_where().ended);
        }
    }
};

// What follows the sections, tick and time in each damaged record.
std::vector<std::vector<uint8_t>> damaged_rests()
{
    std::vector<uint8_t> turtles, coins, cards;
    byte_writer t(turtles), c(coins), k(cards);
    t.uvar(99); // turtles: more than the table holds
    c.uvar(0);  // turtles
    c.svar(999); // coins: the count, more than the table holds
    c.svar(0);
    c.uvar(0);
    c.uvar(0); // marks
    c.uvar(0); // steps
    k.uvar(0);
    for (int i = 0; i < MAX_CARD; i++) {
        k.svar(0);
        k.f64(0);
        k.f64(0);
    }
    for (int i = 0; i < MAX_CARD; i++)
        k.u8(i == 0 ? 200 : static_cast<uint8_t>(i)); // the order names a slot that is not there
    k.uvar(0);
    k.uvar(0);
    return {turtles, coins, cards};
}

TEST_F(damaged_replay_test, a_record_that_does_not_decode_ends_the_replay)
{
    const std::vector<std::vector<uint8_t>> rests = damaged_rests();
    const uint64_t sections[] = {0, 0x8 /* coins */, 0x10 /* cards */};
    for (size_t c = 0; c < rests.size(); c++) {
        SCOPED_TRACE(c);
        const std::vector<uint8_t> damaged = body(sections[c], rests[c]);
        // Damaged when opened: the frames counted stop before it.
        write(1, damaged);
        std::string error;
        ASSERT_TRUE(replay_open(path.c_str(), error)) << error;
        expect_plays_one_frame_then_stays();
        replay_close();

    }
}

// Frames 1 to `count` at the given times, each with every turtle somewhere
// new (incompressible, so that the file is far longer than one read of it).
void write_frames(const std::string& path, int count, const std::vector<uint64_t>& times = {})
{
    recording_writer writer(static_cast<size_t>(count));
    std::string error;
    ASSERT_TRUE(writer.open(path.c_str(), error)) << error;
    auto before = std::make_unique<recorded_frame>(), now = std::make_unique<recorded_frame>();
    blank_frame(*before);
    blank_frame(*now);
    std::mt19937_64 rng(7);
    for (int k = 1; k <= count; k++) {
        now->scene.tick = static_cast<uint32_t>(k);
        now->scene.turtle_count = MAX_TURTLE;
        for (int t = 0; t < MAX_TURTLE; t++) {
            now->scene.turtles[t].flags = flag::alive;
            now->scene.turtles[t].x = std::uniform_real_distribution<double>(-256, 256)(rng);
        }
        now->time_us = times.empty() ? 0 : times[static_cast<size_t>(k - 1)];
        std::vector<uint8_t> record;
        encode_frame({now->scene, now->time_us, 0, false, {}, {}}, *before, k == 1, record);
        ASSERT_TRUE(writer.push(record, k == 1));
        *before = *now;
    }
    writer.close();
}

TEST_F(damaged_replay_test, a_file_cut_or_changed_while_it_plays_ends_the_replay_at_its_last_whole_frame)
{
    constexpr int FRAMES = 4000;
    for (const char* change : {"cut", "overwritten"}) {
        SCOPED_TRACE(change);
        write_frames(path, FRAMES);
        std::string error;
        ASSERT_TRUE(replay_open(path.c_str(), error)) << error;
        ASSERT_EQ(replay_where().frames, static_cast<uint32_t>(FRAMES));
        std::vector<std::string> got;
        shown(got);
        const uint32_t before_change = replay_where().frame;
        ASSERT_LT(before_change, static_cast<uint32_t>(FRAMES));
        if (std::string(change) == "cut") {
            ASSERT_EQ(truncate(path.c_str(), 12 + 1000), 0);
        } else {
            std::FILE* f = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            std::fseek(f, 200000, SEEK_SET);
            std::fputs("another recording's bytes", f);
            std::fclose(f);
        }
        capture_log();
        for (int k = 0; k < FRAMES && !replay_where().ended; k++) {
            later(1000);
            shown(got);
        }
        const std::string log = captured_log();
        const replay_position at = replay_where();
        ASSERT_TRUE(at.ended);
        EXPECT_GE(at.frame, before_change);
        EXPECT_LT(at.frame, static_cast<uint32_t>(FRAMES));
        EXPECT_EQ(at.frames, at.frame);
        EXPECT_EQ(last_shown->tick, at.frame); // the last whole frame, as it was recorded
        EXPECT_EQ(log, "replay: " + path + " changed while it played; the replay ends at frame " +
                           std::to_string(at.frame) + " of " + std::to_string(FRAMES) + ", the last whole one\n");
        replay_restart(); // the file cannot be read again: the frame stays
        shown(got);
        EXPECT_EQ(last_shown->tick, at.frame);
        replay_close();
    }
}

TEST_F(damaged_replay_test, a_recorded_time_holds_the_replay_not_at_all)
{
    // A time far off (damaged, or crafted) and one that goes back: the frames
    // come at the replay's rate whatever their times say.
    write_frames(path, 4, {0, 10'000'000'000'000, 10'000'000'020'000, 5});
    std::string error;
    ASSERT_TRUE(replay_open(path.c_str(), error)) << error;
    EXPECT_DOUBLE_EQ(replay_where().duration, 0.03);
    std::vector<std::string> got;
    shown(got);
    EXPECT_EQ(replay_where().frame, 1u);
    for (uint32_t frame = 2; frame <= 4; frame++) {
        later(10);
        shown(got);
        EXPECT_EQ(replay_where().frame, frame);
    }
    replay_close();
}

} // namespace
