#include "server/framing.h"
#include "server/output.h"
#include "server/replies.h"

#include <cstring>
#include "sim/boards.h"
#include "world_fixture.h"

namespace {
class replies : public world_test {
protected:
    void SetUp() override
    {
        // The base class prepares the world first; the tick and the two turtles are set on top of
        // it. The second turtle is why Q N answers 2.
        world_test::SetUp();
        tick = 42;
        connect_client(0, place(0, 12.5, -3, 0));
        connect_client(1, place(1, 100, 100, 0));
    }
};
} // namespace

TEST_F(replies, query_texts)
{
    // Written straight into the turtle, past the commands, so that Q D shows the stored heading as
    // it is: 400 is not brought below 360.
    turtles[0].head = 400;
    turtles[0].team = 3;
    turtles[0].score = 71;
    turtles[0].ncoin = 6;
    struct { const char* cmd; const char* reply; } cases[] = {
        {"Q P", "12.500000 -3.000000 OK @ 42 0\n"},
        {"Q POS", "12.500000 -3.000000 OK @ 42 0\n"},
        {"Q D", "400.000000 OK @ 42 0\n"},
        {"Q M", "3 OK @ 42 0\n"},
        {"Q A", "1 OK @ 42 0\n"},
        {"Q S", "71 OK @ 42 0\n"},
        {"Q T", "42 OK @ 42 0\n"},
        {"Q N", "2 OK @ 42 0\n"},
        {"Q O", "6 OK @ 42 0\n"},
        {"Q B", "0  OK @ 42 0\n"},       // empty board: two blanks before OK
        {"Q X", "ERR @ 42 0\n"},
        {"Q", "ERR @ 42 0\n"},
        {".", "OK @ 42 0\n"},
    };
    for (auto c : cases) {
        EXPECT_EQ(command(0, c.cmd), c.reply) << c.cmd;
        if (std::strcmp(c.cmd, "S 48 69") == 0) {
            EXPECT_STREQ(turtles[0].label, "Hi"); // stamped before the next command
        }
    }
}

TEST_F(replies, a_turtle_hides_and_shows_and_the_floor_says_its_colour)
{
    EXPECT_EQ(command(0, "P H"), "OK @ 42 0\n");
    EXPECT_TRUE(turtles[0].has(flag::hidden));
    EXPECT_TRUE(turtles[0].has(flag::alive)); // nothing else changes
    EXPECT_FALSE(turtles[1].has(flag::hidden));
    EXPECT_EQ(command(0, "P S"), "OK @ 42 0\n");
    EXPECT_FALSE(turtles[0].has(flag::hidden));
    EXPECT_EQ(command(0, "Q H"), "0.000000 0.000000 0.000000 OK @ 42 0\n");
    EXPECT_EQ(command(1, "H 1 0.5 0"), "OK @ 42 0\n");
    EXPECT_EQ(command(0, "Q H"), "1.000000 0.500000 0.000000 OK @ 42 0\n");
}

TEST_F(replies, refused_by_the_mode_answers_with_the_position)
{
    // In this mode the answer depends on the command: T N gets the position, J an error and C a
    // plain OK. Clients read these forms, so they must not be made alike.
    battle_mode = 1;
    EXPECT_EQ(command(0, "T N"), "12.500000 -3.000000 OK @ 42 0\n");
    EXPECT_EQ(command(0, "J 0 0"), "ERR @ 42 0\n");
    EXPECT_EQ(command(0, "C"), "OK @ 42 0\n");
    turtles[0].flags |= flag::zombie;
    EXPECT_EQ(command(0, "E 40"), "12.500000 -3.000000 OK @ 42 0\n");
    turtles[0].flags = 0;                  // dead: the position query is an error
    EXPECT_EQ(command(0, "Q P"), "0.000000 0.000000 ERR @ 42 0\n");
    EXPECT_EQ(command(0, "Q S"), "0 OK @ 42 0\n");
}

TEST_F(replies, a_turtle_far_off_the_field_gets_whole_reply_lines)
{
    // Huge finite jumps are allowed; the largest double makes the longest text.
    for (const char* far : {"1e300", "-1.7976931348623157e308"}) {
        // The largest double takes 317 characters here: a sign, 309 digits, the point and six
        // decimals. A position holds two of them and a blank, 635 in all, which the reply has to
        // carry uncut.
        char number[512];
        std::snprintf(number, sizeof number, "%lf", std::atof(far));
        const std::string position = std::string(number) + " " + number;
        EXPECT_EQ(command(0, "! -"), "OK @ 42 0\n");
        EXPECT_EQ(command(0, std::string("J ") + far + " " + far), "OK @ 42 0\n");
        EXPECT_EQ(command(0, "Q P"), position + " OK @ 42 0\n");
        EXPECT_EQ(command(0, "!"), "OK @ 42 0\n");
        EXPECT_EQ(command(0, "T E"), position + " OK @ 42 0\n");
        // A short command after the long replies shows that nothing of them was left over to run
        // into the next line.
        EXPECT_EQ(command(0, "."), "OK @ 42 0\n");
    }
}

TEST_F(replies, events_are_reported_once_through_the_mask)
{
    // The two bits add up to 257: got_hit is 1, as the last reply of this test shows, and got_msg
    // is 256.
    turtles[0].events = event::got_hit | event::got_msg;
    EXPECT_EQ(command(0, "."), "OK @ 42 257\n");
    EXPECT_EQ(command(0, "."), "OK @ 42 0\n");
    EXPECT_EQ(command(0, "Y - 1"), "OK @ 42 0\n");
    turtles[0].events = event::got_hit;
    EXPECT_EQ(command(0, "."), "OK @ 42 0\n");        // hidden and lost
    EXPECT_EQ(command(0, "Y + 1"), "OK @ 42 0\n");
    EXPECT_EQ(command(0, "."), "OK @ 42 0\n");        // not brought back
    turtles[0].events = event::got_hit;
    EXPECT_EQ(command(0, "."), "OK @ 42 1\n");
}

TEST_F(replies, command_rows)
{
    // The rows run in order on one turtle and build on each other: I 2 has to come before U so
    // that the text lands on team 2's board, and C H comes last so that the checks below find the
    // turtle back at the origin.
    struct { const char* cmd; const char* reply; } cases[] = {
        {"F 50", "OK @ 42 0\n"}, {"T L 90", "OK @ 42 0\n"}, {"T X 30", "ERR @ 42 0\n"},
        {"J 10 20", "OK @ 42 0\n"}, {"G 5 5", "OK @ 42 0\n"}, {"P D", "OK @ 42 0\n"},
        {"K 0 0 1", "OK @ 42 0\n"}, {"W 3", "OK @ 42 0\n"}, {"L B", "OK @ 42 0\n"},
        {"S 48 69", "OK @ 42 0\n"}, {"N 416c696365", "OK @ 42 0\n"}, {"I 2", "OK @ 42 0\n"},
        {"I 9", "OK @ 42 0\n"}, {"E 40", "OK @ 42 0\n"}, {"Y - 1", "OK @ 42 0\n"},
        {"U hello world", "OK @ 42 0\n"}, {"H 1 1 1", "OK @ 42 0\n"}, {"C H", "OK @ 42 0\n"},
    };
    for (auto c : cases)
        EXPECT_EQ(command(0, c.cmd), c.reply) << c.cmd;
    const turtle& t = turtles[0];
    EXPECT_EQ((std::array{t.x(), t.y(), t.head}), (std::array{0.0, 0.0, 0.0})); // C H
    EXPECT_EQ(t.path[6].x, 15.0);                      // G 5 5 from J 10 20, kept by C H
    EXPECT_TRUE(t.has(flag::pen_down | flag::line_curve));
    EXPECT_EQ(t.path_color[0].b, 1.0);
    EXPECT_EQ(t.path_width[0], 3.0);
    EXPECT_STREQ(t.name, "Alice");
    // I 9 was answered OK as well but changed nothing, so the reply alone does not tell whether a
    // team was taken.
    EXPECT_EQ(t.team, 2);
    EXPECT_EQ(t.range, 40.0);
    // Y - 1 cleared the lowest bit and left all the others set.
    EXPECT_EQ(t.event_mask, ~1u);
    EXPECT_STREQ(boards[2].text, "hello world");
    EXPECT_EQ(background.g, 1.0);
    EXPECT_EQ(floor_valid, 0);
    EXPECT_EQ(command(1, "Q B"), "0  OK @ 42 0\n");  // team 0's board is still empty
    EXPECT_EQ(command(0, "Q B"), "42 hello world OK @ 42 0\n");
}

TEST_F(replies, names_are_cut_to_fit_and_zombies_keep_theirs)
{
    std::string hex;
    // 128 hex pairs make 128 letters, of which 127 are kept, so the name is cut and not refused.
    for (int i = 0; i < 128; i++)
        hex += "41";
    EXPECT_EQ(command(0, "N " + hex), "OK @ 42 0\n");
    EXPECT_EQ(std::string(turtles[0].name), std::string(127, 'A'));
    EXPECT_EQ(command(0, "N"), "OK @ 42 0\n");
    EXPECT_STREQ(turtles[0].name, "");
    turtles[0].flags |= flag::zombie;
    EXPECT_EQ(command(0, "N 41"), "12.500000 -3.000000 OK @ 42 0\n");
    EXPECT_STREQ(turtles[0].name, "");
}

namespace {
// Makes client `c`'s socket take few bytes before a send would wait.
void shrink_socket(int c)
{
    // The kernel may adjust the size asked for (Linux doubles it), so the tests below send many
    // times 4096 bytes instead of relying on the exact figure.
    int size = 4096;
    setsockopt(clients[c].sock, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; i++)
        out += text;
    return out;
}
} // namespace

TEST_F(replies, replies_the_socket_cannot_take_wait_and_come_whole_and_in_order)
{
    shrink_socket(0);
    std::string expected;
    for (int k = 0; k < 2000; k++) {
        // The tick numbers the replies, so one that is lost, doubled or out of place changes the
        // received text. The 2000 replies come to 22890 bytes.
        tick = static_cast<uint32_t>(k);
        feed_all(0, ".\n");                  // never waits for the reader
        expected += "OK @ " + std::to_string(k) + " 0\n";
    }
    EXPECT_GT(clients[0].out_len, 0);
    std::string received;
    // Reading makes room and flushing fills it again, in turn. The limit on rounds ends the test
    // with a failure, not a hang, if bytes go missing.
    for (int round = 0; round < 10000 && received.size() < expected.size(); round++) {
        received += sent_to(0);
        output_flush(0);                      // as the server does when the socket has room
    }
    EXPECT_EQ(received, expected);
    EXPECT_EQ(clients[0].out_len, 0);
    EXPECT_EQ(clients[0].send_failed, 0);
}

TEST_F(replies, a_client_whose_waiting_replies_pass_the_bound_is_marked)
{
    shrink_socket(0);
    // Nobody reads here, so each round adds up to 40000 bytes of replies until the client is
    // marked.
    for (int round = 0; round < 1000 && !clients[0].send_failed; round++)
        feed_all(0, repeated(".\n", 4000));
    EXPECT_EQ(clients[0].send_failed, 1);
    EXPECT_LE(clients[0].out_len, OUTPUT_LIMIT);
    // The mark comes only when the buffer is nearly full, less than one REPLY_SIZE short of the
    // limit.
    EXPECT_GT(clients[0].out_len, OUTPUT_LIMIT - REPLY_SIZE);
}

TEST_F(replies, after_the_peer_has_gone_the_commands_still_run)
{
    shrink_socket(0);
    feed_all(0, repeated(".\n", 2000));       // some of these wait in the buffer
    close(peer_end[0]);
    // The descriptor is closed, so its number must not be used through peer_end again.
    peer_end[0] = -1;
    output_flush(0);                          // as the server does when poll reports the error
    feed_all(0, "J 50 50\nI 2\n");
    EXPECT_EQ(clients[0].peer_gone, 1);
    EXPECT_EQ(clients[0].out_len, 0);         // what waited is dropped with it
    EXPECT_EQ(turtles[0].x(), 50.0);
    EXPECT_EQ(turtles[0].team, 2);
}

namespace {
// The error that the next send fails with (0: sends go through).
int next_send_error = 0;

ssize_t send_failing_once(int sock, const msghdr* message, int flags)
{
    // The error is cleared before returning, so just one send fails and the flush that follows
    // reaches the real socket.
    if (next_send_error == 0)
        return sendmsg(sock, message, flags);
    errno = next_send_error;
    next_send_error = 0;
    return -1;
}
} // namespace

TEST_F(replies, a_failed_send_gives_up_on_the_client_only_when_its_connection_is_broken)
{
    // This hook is global and is put back at the end of the test. The checks in between are
    // EXPECTs, which do not return early; an ASSERT could leave the failing send in place for
    // later tests.
    output_send = send_failing_once;
    struct { int error; bool broken; } cases[] = {
        {ENOBUFS, false}, {ENOMEM, false}, {EPIPE, true}, {ECONNRESET, true}, {ETIMEDOUT, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        // Undoes the previous case, since a client once marked as gone would get no more replies.
        clients[0].peer_gone = 0;
        next_send_error = c.error;
        feed_all(0, ".\n");
        EXPECT_EQ(clients[0].peer_gone, c.broken);
        EXPECT_EQ(clients[0].out_len, c.broken ? 0 : 10); // the reply waits for room
        output_flush(0);                     // when poll reports room
        feed_all(0, "Q T\n");
        // After a passing error the kept 10 bytes go out ahead of the new answer. After a broken
        // connection nothing is sent, although the socket would take it by now.
        EXPECT_EQ(sent_to(0), c.broken ? "" : "OK @ 42 0\n42 OK @ 42 0\n");
    }
    output_send = sendmsg;
}
