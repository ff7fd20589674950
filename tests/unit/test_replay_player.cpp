// The replay player as the frames' source: the records that fell due go into
// one displayed frame (all their floor marks, the last one's scene) up to the
// next repaint, the last frame stays, and pausing, single steps, the speed
// and the jump to the start do what the keys say. The frames of this
// recording all fall due at once, so nothing here waits for the clock.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "core/field_source.h"
#include "record/frame_recorder.h"
#include "record/replay_player.h"

namespace {

std::vector<std::string> calls;

const draw_ops table = {
    .marks = [](int tid, const floor_marks& m) {
        calls.push_back("marks " + std::to_string(tid) + " " + std::to_string(m.corners[0].at.x));
    },
    .scene = [] { calls.push_back("scene " + std::to_string(tick.load())); },
    .bullet = nullptr,
    .bullet_stop = nullptr,
    .turtle = [](int tid, sight_targets) { calls.push_back("turtle " + std::to_string(turtles[tid].x())); },
    .explosion = nullptr,
    .turtle_end = nullptr,
    .blast = nullptr,
    .overlays = nullptr,
};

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
        for (int k = 1; k <= 10; k++) {
            recorded_frame& f = recorder.frame();
            f.tick = static_cast<uint32_t>(k);
            f.repaint = k == 1 || k == 6;
            f.turtle_count = 1;
            f.turtles[0].flags = flag::alive;
            f.turtles[0].x = k;
            floor_marks m{};
            m.piece = piece_kind::line;
            m.corner_count = 2;
            m.corners[0].at = {static_cast<double>(k), 0};
            marks_record(0, m, f.marks[0]);
            f.mark_count = 1;
            f.draws[0] = recorded_draw{};
            f.draws[0].op = draw_op::turtle;
            f.draws[0].drawn = {static_cast<double>(k), 0, 0, 0, 0, 0, 0, flag::alive, -1, -1, {0, 0}, {0, 0}};
            f.draw_count = 1;
            ASSERT_TRUE(recorder.frame_end());
        }
        recorder.close();
        ASSERT_TRUE(replay_open(path.c_str(), error)) << error;
        ASSERT_TRUE(replaying());
    }

    void TearDown() override
    {
        replay_close();
        std::remove(path.c_str());
    }

    // One displayed frame; whether it repainted the floor, and its calls.
    bool shown(std::vector<std::string>& out)
    {
        calls.clear();
        const floor_view view = frame_source->view();
        frame_source->step(table);
        out = calls;
        return view.repaint;
    }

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

TEST_F(replay_player_test, frames_due_together_are_shown_together_up_to_a_repaint)
{
    std::vector<std::string> got;
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 5));
    EXPECT_EQ(replay_where().frame, 5u);
    EXPECT_EQ(replay_where().frames, 10u);
    EXPECT_FALSE(replay_where().ended);
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(6, 10));
    EXPECT_TRUE(replay_where().ended);
    // The last frame stays: its scene again, no marks drawn twice.
    EXPECT_FALSE(shown(got));
    EXPECT_EQ(got, (std::vector<std::string>{"scene 10", "turtle 10.000000"}));
    EXPECT_EQ(tick.load(), 10u);
}

TEST_F(replay_player_test, keys_pause_step_change_speed_and_start_again)
{
    std::vector<std::string> got;
    shown(got);
    replay_single_step();
    EXPECT_TRUE(shown(got)); // frame 6 repaints
    EXPECT_EQ(got, frames(6, 6));
    EXPECT_TRUE(replay_where().paused);
    EXPECT_FALSE(shown(got));
    EXPECT_EQ(got, (std::vector<std::string>{"scene 6", "turtle 6.000000"})); // paused
    replay_single_step();
    shown(got);
    EXPECT_EQ(got, frames(7, 7));
    replay_toggle_pause();
    EXPECT_FALSE(replay_where().paused);
    shown(got);
    EXPECT_EQ(got, frames(8, 10));

    replay_restart();
    EXPECT_TRUE(shown(got));
    EXPECT_EQ(got, frames(1, 5));

    for (int k = 0; k < 10; k++)
        replay_faster();
    EXPECT_EQ(replay_where().speed, REPLAY_MAX_SPEED);
    for (int k = 0; k < 20; k++)
        replay_slower();
    EXPECT_EQ(replay_where().speed, REPLAY_MIN_SPEED);
}

} // namespace
