/*
 * Checks how received bytes become commands and replies. The fixture connects client 0 with its
 * turtle at the origin, and most tests push raw bytes through feed(), then compare the reply text,
 * the turtle's position and the client's line_len and frame_wait. Within a test all feeds share
 * that one client and turtle, so moves add up and an unfinished line carries over. The last two
 * tests call hex_decode() and split_words() directly.
 */
#include <cstring>

#include "server/command_words.h"
#include "server/framing.h"
#include "world_fixture.h"

namespace {
class framing : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        // This value comes back after the @ in each OK or ERR reply the tests expect.
        tick = 5;
        connect_client(0, place(0, 0, 0, 0));
    }

    // Returns only the replies since the previous call, so a test can check its feeds one by one.
    std::string feed(const std::string& bytes)
    {
        feed_all(0, bytes);
        return sent_to(0);
    }
};
} // namespace

TEST_F(framing, terminators_case_and_blanks)
{
    EXPECT_EQ(feed("F 10\r\n"), "OK @ 5 0\n");
    EXPECT_EQ(feed("f 10;"), "OK @ 5 0\n");
    EXPECT_EQ(feed("   F 10\n"), "OK @ 5 0\n");
    // Three accepted spellings of a move by 10 add up to 30.
    EXPECT_DOUBLE_EQ(turtles[0].x(), 30);
    EXPECT_EQ(feed("F 10;T L 90\n"), "OK @ 5 0\nOK @ 5 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].head, 90);
    EXPECT_EQ(feed("\n\n\n  \n"), "");               // blank lines get nothing
}

TEST_F(framing, a_tab_joins_the_words)
{
    EXPECT_EQ(feed("F\t10\n"), "OK @ 5 0\n");        // read as F10: a move by 0
    EXPECT_DOUBLE_EQ(turtles[0].x(), 0);
}

TEST_F(framing, an_unfinished_command_waits_for_its_terminator)
{
    EXPECT_EQ(feed("F 1"), "");
    EXPECT_EQ(clients[0].line_len, 3);
    EXPECT_EQ(feed("0\n"), "OK @ 5 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].x(), 10);
    EXPECT_EQ(clients[0].line_len, 0);
}

TEST_F(framing, bytes_from_0x80_vanish)
{
    // The literal is in two pieces because a hex escape takes in every hex digit after it, and 5
    // is one.
    EXPECT_EQ(feed("F \xC3\xA9" "5\n"), "OK @ 5 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].x(), 5);
}

TEST_F(framing, unknown_commands_answer_err_without_pacing)
{
    EXPECT_EQ(feed("A\n7\n"), "ERR @ 5 0\nERR @ 5 0\n");
    EXPECT_EQ(clients[0].frame_wait, 0);
    feed("F 1\nT X 30\nW 3\n");
    EXPECT_EQ(clients[0].frame_wait, 2);              // F and T pace, W does not
}

TEST_F(framing, pacing_follows_the_command_table)
{
    struct { const char* cmd; bool paced; } cases[] = {
        {"F 1", true}, {"B 1", true}, {"T L 5", true}, {"T E", true}, {"J 0 0", true}, {"G 1 1", true},
        {"P D", true}, {"L P", true}, {"W 2", false}, {"K 1 1 1", false}, {"S 41", true}, {"N 41", false},
        {"H 0 0 0", true}, {"C F", true}, {"C", true}, {"I 2", false}, {"E 30", false}, {"Y + 1", false},
        {"U hi", false}, {"Q P", false}, {"X", false}, {"O X", true}, {"O B", false}, {"o b", false},
        {"O S", true}, {"O", true}, {"D", false}, {"R", false}, {"Z 3 0 0", false}, {"! u", false},
        {".", false},
    };
    for (auto c : cases) {
        // Paced commands add up in frame_wait, so without this reset a case would also count those
        // before it.
        clients[0].frame_wait = 0;
        feed(std::string(c.cmd) + "\n");
        EXPECT_EQ(clients[0].frame_wait, c.paced ? 1 : 0) << c.cmd;
    }
}

TEST_F(framing, an_overlong_command_is_discarded_with_one_err)
{
    std::string longline = "F " + std::string(1000, '1');
    EXPECT_EQ(feed(longline.substr(0, 600)), "");
    EXPECT_LT(clients[0].line_len, LINE_SIZE);
    // The other 402 digits still belong to the discarded command, so the newline brings a single
    // ERR and F 2 starts afresh.
    EXPECT_EQ(feed(longline.substr(600) + "\nF 2\n"), "ERR @ 5 0\nOK @ 5 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].x(), 2);
    EXPECT_EQ(feed(std::string(700, ' ') + "\n"), ""); // an overlong blank line is still blank
    EXPECT_EQ(feed("F 3\n"), "OK @ 5 0\n");
}

TEST_F(framing, only_the_command_characters_count_against_the_line)
{
    // Dropped bytes and blank lines never fill the line: the short command
    // after them is answered, in the same receive or a later one.
    EXPECT_EQ(feed(std::string(600, '\r') + "Q A\n"), "1 OK @ 5 0\n");
    EXPECT_EQ(feed(std::string(600, '\n') + "Q A\n"), "1 OK @ 5 0\n");
    // Of the 904 bytes in this feed and the next, only "F 2" is kept, hence the move by 2.
    EXPECT_EQ(feed(std::string(300, '\n') + "F " + std::string(300, '\x01')), "");
    EXPECT_EQ(feed(std::string(300, '\t') + "2\n"), "OK @ 5 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].x(), 2);
    // 511 characters fit, even when the terminator comes in the next receive.
    std::string longest = "F 1" + std::string(508, ' ');
    EXPECT_EQ(feed(longest), "");
    EXPECT_EQ(feed("\r\n"), "OK @ 5 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].x(), 3);
    EXPECT_EQ(feed(longest + " \n"), "ERR @ 5 0\n"); // one more is too long
    EXPECT_DOUBLE_EQ(turtles[0].x(), 3);
}

TEST_F(framing, hex_decoding)
{
    // A digit left without a partner is the high half of its byte: the 6 in "486" gives 0x60, a
    // backquote. A 00 pair adds nothing to the output, so "4800 69" still reads "Hi".
    struct { const char* in; const char* out; } cases[] = {
        {" 48 69", "Hi"}, {"486", "H`"}, {"4800 69", "Hi"}, {"", ""}, {"zz41", "A"}, {"3B", ";"},
    };
    for (auto c : cases) {
        char out[DECODED_MAX + 1];
        hex_decode(c.in, out);
        EXPECT_STREQ(out, c.out) << "input \"" << c.in << "\"";
    }
    char out[DECODED_MAX + 1];
    std::string many(400, 'a');                       // 200 pairs, cut after 128 steps
    EXPECT_EQ(hex_decode(many.c_str(), out), 128);
    EXPECT_EQ(hex_decode(("  " + many).c_str(), out), 126); // blanks count as steps
}

TEST_F(framing, split_words_reads_like_scanf)
{
    command_words w;
    split_words("F  10abc  20 rest of it", 2, false, w);
    EXPECT_STREQ(w.word[0], "F");
    EXPECT_STREQ(w.word[1], "10abc");
    EXPECT_STREQ(w.word[2], "20");
    EXPECT_STREQ(w.rest, " rest of it");
    // With true the blanks before the rest are skipped, while those at its end stay.
    split_words("U   hello world ", 0, true, w);
    EXPECT_STREQ(w.rest, "hello world ");
    // A word the line lacks reads as an empty string.
    split_words("Q", 1, false, w);
    EXPECT_STREQ(w.word[1], "");
}
