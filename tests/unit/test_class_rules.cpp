// The rules of a class field: launches per student, unique names, the class
// code. Each client drives its turtle through the real command interpreter.
#include "core/secrets.h"
#include "server/class_code.h"
#include "server/rejoin.h"
#include "sim/launches.h"
#include "sim/zombies.h"
#include "world_fixture.h"

#include <arpa/inet.h>

namespace {
int alive_robots()
{
    int n = 0;
    for (int t = 0; t < turtle_count; t++)
        n += turtles[t].has(flag::alive) && turtles[t].has(flag::robot) && turtles[t].owner < 0;
    return n;
}
} // namespace

using class_rules = world_test;

TEST_F(class_rules, launches_are_counted_per_student_and_go_with_the_erased_turtle)
{
    settings.max_launches = 3;
    connect_client(0, place(0, -100, 0));
    connect_client(1, place(1, 100, 0));
    int ok = 0;
    for (int k = 0; k < 40; k++)
        ok += command(0, "R") == "OK @ 0 0\n";
    EXPECT_EQ(ok, 3);
    EXPECT_EQ(command(0, "D"), "ERR @ 0 0\n"); // drones count too
    EXPECT_EQ(command(1, "D"), "OK @ 0 0\n");  // the other student's own three
    EXPECT_EQ(command(1, "R"), "OK @ 0 0\n");
    EXPECT_EQ(alive_robots(), 5);
    // A launch that is gone gives its place back.
    turtles[2].flags = 0;
    EXPECT_EQ(command(0, "R"), "OK @ 0 0\n");
    // Student 0 leaves; its zombie is erased, and its launches with it.
    turtle_make_zombie(0, 0);
    erase_zombies();
    EXPECT_FALSE(turtles[0].has(flag::alive));
    EXPECT_EQ(alive_robots(), 2);
    EXPECT_EQ(launches_on_field(1), 2);
    // A new turtle in slot 0 launches afresh: the old ones are not its.
    EXPECT_EQ(turtle_spawn(0, 2), 0);
    EXPECT_EQ(launches_on_field(0), 0);
}

TEST_F(class_rules, without_a_launch_limit_an_erased_zombie_leaves_its_robots)
{
    connect_client(0, place(0, -100, 0));
    for (int k = 0; k < 5; k++)
        ASSERT_EQ(command(0, "R"), "OK @ 0 0\n");
    turtle_make_zombie(0, 0);
    erase_zombies();
    EXPECT_EQ(alive_robots(), 5);
}

TEST_F(class_rules, unique_names_refuse_a_name_another_turtle_has)
{
    connect_client(0, place(0, -100, 0));
    connect_client(1, place(1, 100, 0));
    const std::string alice = "N 616c696365", upper_alice = "N 414c494345"; // "alice", "ALICE"
    EXPECT_EQ(command(0, alice), "OK @ 0 0\n");
    EXPECT_EQ(command(1, alice), "OK @ 0 0\n"); // without the option, as ever
    settings.unique_names = true;
    EXPECT_EQ(command(1, "N 626f62"), "OK @ 0 0\n");
    EXPECT_EQ(command(1, upper_alice), "ERR @ 0 0\n");
    EXPECT_STREQ(turtles[1].name, "bob");     // refused: unchanged
    EXPECT_EQ(command(0, upper_alice), "OK @ 0 0\n"); // its own name in another case
    EXPECT_EQ(command(1, "N"), "OK @ 0 0\n"); // no name is nobody's
    EXPECT_EQ(command(0, "N"), "OK @ 0 0\n");
    turtles[0].flags = 0;                     // gone: the name is free again
    EXPECT_EQ(command(1, alice), "OK @ 0 0\n");
}

TEST_F(class_rules, a_rerun_takes_back_the_zombie_born_for_its_address)
{
    settings.unique_names = true;
    sockaddr_in here{}, there{};
    inet_pton(AF_INET, "10.0.0.7", &here.sin_addr);
    inet_pton(AF_INET, "10.0.0.8", &there.sin_addr);
    // The first run: alice, born for 10.0.0.7, left a zombie with a robot.
    connect_client(0, place(0, -100, 0));
    rejoin_note_birth(0, here);
    ASSERT_EQ(command(0, "N 616c696365"), "OK @ 0 0\n");
    ASSERT_EQ(command(0, "R"), "OK @ 0 0\n");
    turtle_make_zombie(0, 0);
    // Someone from another computer asks for the name: refused.
    connect_client(2, place(2, 100, 100));
    clients[2].peer = there;
    EXPECT_EQ(command(2, "N 616c696365"), "ERR @ 0 0\n");
    // The rerun, from the same computer: its fresh turtle goes, the zombie is its own again.
    connect_client(3, place(3, 0, 100));
    clients[3].peer = here;
    EXPECT_EQ(command(3, "N 414c494345"), "OK @ 0 0\n");
    EXPECT_EQ(clients[3].tid, 0);
    EXPECT_FALSE(turtles[3].has(flag::alive));
    EXPECT_TRUE(turtles[0].has(flag::alive));
    EXPECT_FALSE(turtles[0].has(flag::zombie));
    EXPECT_EQ(turtles[0].owner, 3);
    EXPECT_STREQ(turtles[0].name, "alice"); // as it was
    EXPECT_EQ(launches_on_field(0), 1);
    EXPECT_EQ(command(3, "F 10"), "OK @ 0 0\n");
    // A live alice is nobody's to take.
    connect_client(4, place(4, 100, -100));
    clients[4].peer = here;
    EXPECT_EQ(command(4, "N 616c696365"), "ERR @ 0 0\n");
}

class class_code_admission : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        settings.class_code = "k7m2-p9qx";
        std::string error;
        ASSERT_TRUE(class_code_load(error)) << error;
    }

    void TearDown() override
    {
        settings = program_settings{};
        std::string error;
        class_code_load(error);
        world_test::TearDown();
    }

    // A connection from `address` that has no turtle yet, as accept leaves it.
    int waiting_client(int c, const char* address)
    {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        clients[c].sock = pair[0];
        clients[c].tid = -1;
        clients[c].admit_by = CODE_PATIENCE;
        clients[c].peer.sin_family = AF_INET;
        inet_pton(AF_INET, address, &clients[c].peer.sin_addr);
        client_count++;
        peer_end[c] = pair[1];
        return c;
    }
};

TEST_F(class_code_admission, no_turtle_and_no_command_before_the_right_code)
{
    waiting_client(0, "10.0.0.7");
    for (const char* before : {".", "F 10", "Q P", "N 616c696365", "R", "A", "A k7m2-p9qX", "A k7m2-p9qx-"})
        EXPECT_EQ(command(0, before), "ERR @ 0 0\n") << before;
    EXPECT_EQ(turtle_count, 0);
    EXPECT_EQ(clients[0].tid, -1);
    EXPECT_EQ(command(0, "a k7m2-p9qx"), "OK @ 0 0\n");
    ASSERT_EQ(clients[0].tid, 0);
    EXPECT_TRUE(turtles[0].has(flag::alive));
    EXPECT_EQ(turtles[0].owner, 0);
    EXPECT_EQ(command(0, "Q A"), "1 OK @ 0 0\n");
    // Once in, the code changes nothing.
    EXPECT_EQ(command(0, "A k7m2-p9qx"), "OK @ 0 0\n");
    EXPECT_EQ(turtle_count, 1);
}

TEST_F(class_code_admission, wrong_codes_end_the_connection_and_bar_the_address)
{
    waiting_client(0, "10.0.0.7");
    waiting_client(1, "10.0.0.8");
    sockaddr_in seven = clients[0].peer, eight = clients[1].peer;
    capture_log();
    for (int k = 1; k < WRONG_CODES_ALLOWED; k++) {
        EXPECT_EQ(command(0, "A guess" + std::to_string(k)), "ERR @ 0 0\n");
        EXPECT_EQ(clients[0].close_after_turn, 0);
    }
    const double now = zombie_clock(); // the commands' clock
    EXPECT_FALSE(class_code_barred(seven, now));
    // The last allowed wrong code ends the turn: what follows it is not run.
    feed_all(0, "A k7m2-p9qy\nA k7m2-p9qx\n");
    EXPECT_EQ(sent_to(0), "ERR @ 0 0\n");
    EXPECT_EQ(clients[0].close_after_turn, 1);
    EXPECT_EQ(clients[0].tid, -1);
    EXPECT_TRUE(class_code_barred(seven, now));
    EXPECT_FALSE(class_code_barred(eight, now));
    EXPECT_FALSE(class_code_barred(seven, now + WRONG_CODE_WINDOW));
    const std::string log = captured_log();
    EXPECT_NE(log.find("wrong class code from 10.0.0.7"), std::string::npos) << log;
    EXPECT_EQ(log.find("k7m2"), std::string::npos) << log;  // neither the code nor the guesses
    EXPECT_EQ(log.find("guess"), std::string::npos) << log;
}

TEST_F(class_code_admission, a_client_that_sends_no_code_is_closed_after_its_patience)
{
    waiting_client(0, "10.0.0.7");
    connect_client(1, place(0, 0, 0));
    capture_log();
    close_clients_without_code(CODE_PATIENCE - 0.5);
    EXPECT_GE(clients[0].sock, 0);
    close_clients_without_code(CODE_PATIENCE);
    EXPECT_LT(clients[0].sock, 0);
    EXPECT_GE(clients[1].sock, 0); // a client with its turtle is never closed for it
    peer_end[0] >= 0 && close(peer_end[0]);
    peer_end[0] = -1;
    EXPECT_NE(captured_log().find("no class code from 10.0.0.7"), std::string::npos);
}

TEST(secrets, made_codes_and_the_comparison)
{
    const std::string a = secret_make(2), b = secret_make(2);
    EXPECT_EQ(a.size(), 9u);
    EXPECT_EQ(a[4], '-');
    EXPECT_NE(a, b);
    std::string why;
    EXPECT_TRUE(secret_valid(a, why));
    EXPECT_EQ(a.find_first_of("01lo"), std::string::npos);
    EXPECT_TRUE(secret_equal("k7m2-p9qx", "k7m2-p9qx"));
    for (const char* other : {"", "k7m2-p9q", "k7m2-p9qxx", "K7m2-p9qx", "k7m2-p9qy"})
        EXPECT_FALSE(secret_equal(other, "k7m2-p9qx")) << other;
    for (const char* bad : {"", "two words", "semi;colon", "tab\there"})
        EXPECT_FALSE(secret_valid(bad, why)) << bad;
    EXPECT_FALSE(secret_valid(std::string(SECRET_MAX + 1, 'x'), why));
}
