// The pen pieces of commands that came together: a drawing sent in one piece
// hands the display the same floor marks, in the same order, as the same
// drawing sent one command a frame, in every trail style; a repaint drops
// what came before it; a full queue drops and counts the rest.
#include <cstring>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "server/turtle_server.h"
#include "sim/trail_queue.h"
#include "world_fixture.h"

namespace {

std::vector<floor_marks> handed;

bool same(const floor_marks& a, const floor_marks& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0; // marks are zero where unused
}

class trail_queue_test : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        handed.clear();
        connect_client(0, place(0, -50, -50));
    }

    void frame()
    {
        const frame_scene& s = run_frame();
        for (const owned_marks& m : s.marks)
            handed.push_back(m.marks);
        release_paced_clients();
    }

    void feed(const std::string& bytes)
    {
        feed_all(0, bytes);
        sent_to(0);
    }

    // Sends `count` moves of 1 in one piece, with no frame between them, and
    // returns how many replies came (more than the socket holds: taken as they come).
    long move_without_frames(int count)
    {
        std::string moves;
        for (int i = 0; i < count; i++)
            moves += "F 1;";
        std::string replies;
        std::thread reader([&] {
            char buf[4096];
            while (std::count(replies.begin(), replies.end(), '\n') < count) {
                ssize_t n = recv(peer_end[0], buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                replies.append(buf, static_cast<size_t>(n));
            }
        });
        feed_all(0, moves);
        reader.join();
        return std::count(replies.begin(), replies.end(), '\n');
    }
};

// A square, a circle of 36 steps, a colour change, a label and a lifted pen.
std::vector<std::string> drawing(const std::string& style)
{
    std::vector<std::string> lines = {"L " + style, "W 3", "P D"};
    for (int i = 0; i < 4; i++)
        lines.insert(lines.end(), {"F 40", "T L 90"});
    for (int i = 0; i < 36; i++)
        lines.insert(lines.end(), {"T L 10", "F 8"});
    lines.insert(lines.end(), {"K 0 1 0", "F 20", "S 4869", "F 5", "P U", "F 10", "P D", "F 10", "P U"});
    return lines;
}

} // namespace

TEST_F(trail_queue_test, one_piece_or_one_command_a_frame_hand_over_the_same_marks)
{
    for (const char* style : {"", "P", "S", "B"}) {
        SCOPED_TRACE(std::string("style ") + style);
        const std::vector<std::string> lines = drawing(style);
        SetUp();
        for (const std::string& line : lines) {
            feed(line + "\n");
            frame();
        }
        frame();
        const std::vector<floor_marks> apart = handed;
        const int stroke_apart = turtles[0].stroke_len;

        SetUp();
        std::string piece;
        for (const std::string& line : lines)
            piece += line + ";";
        feed(piece);
        frame();
        frame();
        ASSERT_GT(apart.size(), 40u);
        ASSERT_EQ(handed.size(), apart.size());
        for (size_t i = 0; i < apart.size(); i++)
            EXPECT_TRUE(same(handed[i], apart[i])) << "mark " << i;
        EXPECT_EQ(turtles[0].stroke_len, stroke_apart);
    }
}

TEST_F(trail_queue_test, a_repaint_drops_the_pieces_before_it)
{
    feed("P D\n");
    frame();
    handed.clear();
    feed("F 10;F 10;H 0 0 0;F 10;F 10;");
    frame();
    ASSERT_EQ(handed.size(), 2u);                  // the two moves after the repaint
    EXPECT_EQ(handed[0].corners[0].at.x, -30);
    EXPECT_EQ(handed[1].corners[1].at.x, -10);
    EXPECT_TRUE(test_scene().floor.repaint);
}

TEST_F(trail_queue_test, a_full_queue_keeps_the_oldest_and_counts_the_rest)
{
    feed("P D\n");
    frame();
    handed.clear();
    const uint64_t dropped_before = trail_pieces_dropped();
    EXPECT_EQ(move_without_frames(600), 600);     // every move answered
    frame();
    // 599 moves each owed a frame to the one before; the frame decides the last.
    ASSERT_EQ(handed.size(), static_cast<size_t>(TRAIL_QUEUE_SIZE + 1));
    EXPECT_EQ(trail_pieces_dropped() - dropped_before, 599u - TRAIL_QUEUE_SIZE);
    EXPECT_EQ(handed[0].corners[1].at.x, -49);     // the oldest are kept
    EXPECT_EQ(handed.back().corners[1].at.x, 550);
}

TEST_F(trail_queue_test, a_fresh_world_starts_with_empty_queues)
{
    feed("P D\n");
    move_without_frames(100);
    frame();
    const size_t in_a_fresh_queue = handed.size();
    ASSERT_GT(in_a_fresh_queue, 100u);

    SetUp();
    feed("P D\n");
    move_without_frames(600);                      // the queue full, never drawn
    SetUp();
    const uint64_t dropped_before = trail_pieces_dropped();
    feed("P D\n");
    move_without_frames(100);
    frame();
    EXPECT_EQ(handed.size(), in_a_fresh_queue);
    EXPECT_EQ(trail_pieces_dropped(), dropped_before);
}

TEST_F(trail_queue_test, queued_pieces_keep_the_turtle_that_made_them_as_their_owner)
{
    feed("P D\n");
    frame();
    feed("F 10;F 10;");                            // the first move's piece waits
    const uint32_t maker = turtles[0].generation;
    kill_all();                                    // before the frame, the slot gets a new turtle
    ASSERT_EQ(turtle_spawn(0, 0), 0);
    ASSERT_NE(turtles[0].generation, maker);
    const frame_scene& s = run_frame();
    ASSERT_EQ(s.marks.size(), 1u);
    EXPECT_EQ(s.marks[0].owner.tid, 0);
    EXPECT_EQ(s.marks[0].owner.generation, maker);
}
