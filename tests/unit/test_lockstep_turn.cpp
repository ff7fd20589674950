// The lockstep turn over client records whose connections are socket pairs:
// the clients' commands run in slot order whatever order they came in, a
// paced command ends a client's part, and a silent client is cut at the
// turn timeout while the others are moved.
#include "server/lockstep_turn.h"
#include "server/turtle_server.h"
#include "world_fixture.h"

#include <thread>

namespace {

constexpr std::chrono::milliseconds LONG_TURN{5000};
constexpr std::chrono::milliseconds SHORT_TURN{30};

class lockstep : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        settings.lockstep = true;
        for (int c = 0; c < 2; c++)
            connect_client(c, place(c, 40.0 * c, 0, 0, c));
    }

    void send_from(int c, const std::string& bytes)
    {
        ASSERT_EQ(send(peer_end[c], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }

    // The next reply line to client c, waiting for it.
    std::string reply_to(int c)
    {
        std::string line;
        char ch;
        while (recv(peer_end[c], &ch, 1, 0) == 1 && ch != '\n')
            line += ch;
        return line;
    }

    // The end of a frame: the clients may be read again.
    static void frame_end() { release_paced_clients(); }
};

} // namespace

TEST_F(lockstep, commands_run_in_slot_order_not_in_the_order_they_came)
{
    // Client 1 posts first and client 0 only a while later, both on team 0's
    // board, which keeps the last post: slot order leaves client 1's.
    send_from(1, "U 4f6e65\nF 1\n");
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send_from(0, "U 5a65726f\nF 1\n");
    });
    const turn_outcome turn = lockstep_turn(LONG_TURN);
    late.join();
    EXPECT_EQ(turn.cut, 0u);
    EXPECT_EQ(turn.parts, 2);
    frame_end();
    send_from(0, "Q B\nF 1\n");
    lockstep_turn(SHORT_TURN);
    EXPECT_EQ(reply_to(0), "OK @ 0 0");
    EXPECT_EQ(reply_to(0), "OK @ 0 0");
    EXPECT_NE(reply_to(0).find(" 4f6e65 OK"), std::string::npos);
}

TEST_F(lockstep, a_client_waits_for_its_answers_within_its_part_and_a_paced_command_ends_it)
{
    // A bot that asks, reads the answer, then moves: all in one part.
    std::thread bot([this] {
        send_from(0, "Q P\n");
        const std::string answer = reply_to(0);
        send_from(0, answer.rfind("0.000000 0.000000 OK", 0) == 0 ? "F 7\nF 7\nF 7\n" : "F 1\n");
    });
    send_from(1, "F 1\n");
    const turn_outcome turn = lockstep_turn(LONG_TURN);
    bot.join();
    EXPECT_EQ(turn.cut, 0u);
    // One paced command a frame, however many came at once.
    EXPECT_DOUBLE_EQ(turtles[0].x(), 7);
    EXPECT_EQ(reply_to(0), "OK @ 0 0");
    frame_end();
    send_from(1, "F 1\n");
    lockstep_turn(SHORT_TURN);
    EXPECT_DOUBLE_EQ(turtles[0].x(), 14);
    frame_end();
    send_from(1, "F 1\n");
    lockstep_turn(SHORT_TURN);
    EXPECT_DOUBLE_EQ(turtles[0].x(), 21);
    EXPECT_DOUBLE_EQ(turtles[1].x(), 43);
}

TEST_F(lockstep, a_silent_client_is_cut_at_the_timeout_and_the_others_still_move)
{
    send_from(1, "F 5\n");
    const turn_outcome turn = lockstep_turn(SHORT_TURN);
    EXPECT_EQ(turn.cut, 1u << 0);
    EXPECT_DOUBLE_EQ(turtles[1].x(), 45);
    // Late, it moves in the next turn.
    frame_end();
    send_from(0, "F 5\n");
    send_from(1, "F 5\n");
    EXPECT_EQ(lockstep_turn(SHORT_TURN).cut, 0u);
    EXPECT_DOUBLE_EQ(turtles[0].x(), 5);
}

TEST_F(lockstep, a_client_that_leaves_leaves_a_zombie_without_holding_the_turn)
{
    close(peer_end[0]);
    peer_end[0] = -1;
    send_from(1, "F 5\n");
    const turn_outcome turn = lockstep_turn(LONG_TURN);
    EXPECT_EQ(turn.cut, 0u);
    EXPECT_EQ(clients[0].sock, -1);
    EXPECT_TRUE(turtles[0].has(flag::zombie | flag::alive));
    EXPECT_DOUBLE_EQ(turtles[1].x(), 45);
    frame_end();
    send_from(1, "F 5\n");
    EXPECT_EQ(lockstep_turn(LONG_TURN).parts, 1);
}
