// The teacher's commands on a world set up by hand: what each changes and
// what its reply line says.
#include "core/announcement.h"
#include "core/steady_seconds.h"
#include "server/teacher_commands.h"
#include "sim/launches.h"
#include "world_fixture.h"

#include <nlohmann/json.hpp>

namespace {
// Sends one line through teacher_command and parses the reply. The parse throws on malformed JSON,
// which fails the test, so each call checks the form of the reply too.
nlohmann::json ask(const char* line, teacher_channel from = teacher_channel::control_socket)
{
    return nlohmann::json::parse(teacher_command(line, from, "a test").json);
}
} // namespace

using teacher_commands = world_test;

TEST_F(teacher_commands, the_list_names_clients_zombies_and_robots)
{
    connect_client(3, place(0, 0, 0));
    // The quote in the name has to be escaped in the reply, or the parse in ask() fails.
    std::strcpy(turtles[0].name, "al\"ice");
    ASSERT_EQ(command(3, "R"), "OK @ 0 0\n");
    // The robot just launched took slot 1, the first after turtle 0, so the zombie goes into slot
    // 2.
    place(2, 100, 100, 0, 5);
    turtles[2].flags |= flag::zombie;
    const nlohmann::json field = ask("list");
    ASSERT_TRUE(field["ok"]);
    ASSERT_EQ(field["clients"].size(), 1u);
    // Client slot 3 holds turtle 0: the two numbers differ, so mixing them up would show.
    EXPECT_EQ(field["clients"][0]["slot"], 3);
    EXPECT_EQ(field["clients"][0]["turtle"], 0);
    EXPECT_EQ(field["clients"][0]["name"], "al\"ice");
    EXPECT_EQ(field["clients"][0]["launches"], 1);
    EXPECT_EQ(field["zombies"][0]["turtle"], 2);
    EXPECT_EQ(field["robots"][0]["launched_by"], 0);
    EXPECT_EQ(field["mode"], "graphics");
}

TEST_F(teacher_commands, kick_takes_the_turtle_and_its_launches_and_ends_the_client)
{
    settings.max_launches = 3;
    connect_client(0, place(0, -100, 0));
    connect_client(1, place(1, 100, 0));
    std::strcpy(turtles[1].name, "bob");
    ASSERT_EQ(command(1, "R"), "OK @ 0 0\n");
    const uint32_t ended = turtles_ended;
    // The name matches whatever its case, and the message repeats it as typed, not as the turtle
    // has it.
    EXPECT_EQ(ask("kick BOB")["message"], "kicked BOB");
    EXPECT_FALSE(turtles[1].has(flag::alive));
    EXPECT_EQ(launches_on_field(1), 0);
    // The dead keep their slots: turtles 0 and 1 and the robot in slot 2 still make three.
    EXPECT_EQ(turtle_count, 3);
    EXPECT_FALSE(turtles[2].has(flag::alive)); // its robot
    EXPECT_NE(turtles_ended, ended);            // the server closes its client
    EXPECT_TRUE(turtles[0].has(flag::alive));
    // A number picks the client by its slot.
    EXPECT_EQ(ask("kick 0")["message"], "kicked client 0");
    // No target at all, two numbers without a client, and a name nobody has.
    for (const char* wrong : {"kick", "kick 7", "kick 123", "kick nobody"})
        EXPECT_FALSE(ask(wrong)["ok"]) << wrong;
}

TEST_F(teacher_commands, the_field_wide_actions)
{
    connect_client(0, place(0, 0, 0));
    place_kind(1, 50, 50, flag::robot);
    place_kind(2, -50, 50, flag::robot | flag::drone);
    place(3, 100, -100, 0, 4);
    turtles[3].flags |= flag::zombie;
    // Turtles 1 and 2 both have the robot flag, but the drone flag exempts turtle 2, so the count
    // is 1.
    EXPECT_EQ(ask("kill-robots")["message"], "removed 1 robots");
    EXPECT_TRUE(turtles[2].has(flag::alive)); // a drone stays
    EXPECT_EQ(ask("erase-zombies")["message"], "erased 1 zombies");
    EXPECT_FALSE(turtles[3].has(flag::alive));
    EXPECT_TRUE(ask("lock")["ok"]);
    EXPECT_EQ(field_locked, 1);
    // While the field is locked, a client's own command is answered with ERR.
    EXPECT_EQ(command(0, "C A"), "ERR @ 0 0\n");
    EXPECT_TRUE(ask("unlock")["ok"]);
    EXPECT_EQ(field_locked, 0);
    EXPECT_TRUE(ask("mode battle")["ok"]);
    EXPECT_EQ(battle_mode, 1);
    EXPECT_FALSE(ask("mode chess")["ok"]);
    EXPECT_TRUE(ask("public")["ok"]);
    EXPECT_EQ(private_mode, 0);
    EXPECT_TRUE(ask("public")["ok"]); // already: stays public
    EXPECT_EQ(private_mode, 0);
    EXPECT_TRUE(ask("private")["ok"]);
    EXPECT_EQ(private_mode, 1);
    EXPECT_TRUE(ask("say  two  words ")["ok"]);
    // The blanks around the text are dropped, the two between the words are kept.
    EXPECT_STREQ(announcement_shown(steady_seconds()), "two  words");
    // The caller passes in the time, so the expiry is checked without waiting for it.
    EXPECT_STREQ(announcement_shown(steady_seconds() + ANNOUNCEMENT_SECONDS), "");
    // An unknown command and an empty line still get a JSON reply, with ok false.
    EXPECT_FALSE(ask("dance")["ok"]);
    EXPECT_FALSE(ask("")["ok"]);
}

TEST_F(teacher_commands, the_token_and_files_only_over_the_control_socket)
{
    // Refused for the channel; the next request comes over the right one and fails only because no
    // token file is set, which its error shows by naming the option.
    EXPECT_FALSE(ask("token", teacher_channel::teacher_page)["ok"]);
    const nlohmann::json no_token = ask("token");
    EXPECT_FALSE(no_token["ok"]);
    EXPECT_NE(no_token["error"].get<std::string>().find("--teacher-token-file"), std::string::npos);
    EXPECT_FALSE(ask("capture")["ok"]); // the socket must name the file
}

TEST(announcement, is_cut_at_a_whole_character)
{
    // The text comes to ANNOUNCEMENT_SIZE bytes, but the terminating zero leaves room for one
    // less. A cut there would keep half of the two-byte character, so both its bytes go.
    std::string text(ANNOUNCEMENT_SIZE - 2, 'a');
    text += "\xc3\xa9"; // é would end one byte past the room
    announcement_set(text, 0);
    EXPECT_EQ(std::string(announcement_shown(1)), std::string(ANNOUNCEMENT_SIZE - 2, 'a'));
    // Read at second 1, well before an announcement expires, so it is the empty text that clears
    // it.
    announcement_set("", 0);
    EXPECT_STREQ(announcement_shown(1), "");
}
