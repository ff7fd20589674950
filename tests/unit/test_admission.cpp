// Admission to the turtle port: the turtle a newcomer gets when the table is
// full of zombies, or of live turtles.
#include "server/admission.h"
#include "sim/zombies.h"
#include "world_fixture.h"

#include <arpa/inet.h>
#include <chrono>

namespace {

sockaddr_in peer_at(const char* address, int port = 0)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &peer.sin_addr);
    return peer;
}

class admission_test : public world_test {
protected:
    // Every slot taken: robots on a grid, far enough apart to leave room
    // for a newcomer wherever a slot is freed.
    static void fill_table()
    {
        for (int t = 0; t < MAX_TURTLE; t++)
            place(t, -200 + 70.0 * (t % 6), -200 + 80.0 * (t / 6), 0, -1);
    }
};

} // namespace

TEST_F(admission_test, a_full_table_gives_the_longest_zombies_slot_first_and_logs_its_name)
{
    fill_table();
    turtle_make_zombie(7, 50.0);
    std::snprintf(turtles[7].name, NAME_SIZE, "late\nline");
    turtle_make_zombie(12, 20.0);
    std::snprintf(turtles[12].name, NAME_SIZE, "first");
    turtle_make_zombie(20, 20.0);
    capture_log();
    EXPECT_EQ(client_turtle(3, peer_at("127.0.0.1", 4000)), 12);
    EXPECT_EQ(turtles[12].owner, 3);
    EXPECT_TRUE(turtles[20].has(flag::zombie)); // as old, but a later slot
    EXPECT_EQ(client_turtle(4, peer_at("127.0.0.1", 4001)), 20);
    EXPECT_EQ(client_turtle(5, peer_at("127.0.0.1", 4002)), 7);
    const std::string log = captured_log();
    EXPECT_NE(log.find("the zombie \"first\" (turtle 12) is erased to make room for 127.0.0.1 4000"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the zombie \"late?line\" (turtle 7)"), std::string::npos) << log;
}

TEST_F(admission_test, a_table_of_live_turtles_refuses_and_a_free_slot_spares_the_zombies)
{
    fill_table();
    EXPECT_EQ(client_turtle(0, peer_at("127.0.0.1", 4000)), -1);
    EXPECT_EQ(turtle_count, MAX_TURTLE);
    for (int t = 0; t < MAX_TURTLE; t++)
        EXPECT_TRUE(turtles[t].has(flag::alive)) << t;

    turtle_make_zombie(4, 10.0);
    turtles[9].flags = 0; // a free slot: the zombie stays
    EXPECT_EQ(client_turtle(0, peer_at("127.0.0.1", 4000)), 9);
    EXPECT_TRUE(turtles[4].has(flag::zombie));
}

TEST_F(admission_test, one_address_holds_at_most_its_share_of_the_records)
{
    for (int c = 0; c < 3; c++) {
        connect_client(c, place(c, 40.0 * c, 0, 0, c));
        clients[c].peer = peer_at(c < 2 ? "192.0.2.1" : "192.0.2.2");
    }
    EXPECT_TRUE(address_has_room(peer_at("192.0.2.1"), "192.0.2.1")); // by default any number
    settings.max_clients_per_address = 2;
    capture_log();
    EXPECT_FALSE(address_has_room(peer_at("192.0.2.1"), "192.0.2.1"));
    EXPECT_TRUE(address_has_room(peer_at("192.0.2.2"), "192.0.2.2"));
    EXPECT_TRUE(address_has_room(peer_at("192.0.2.3"), "192.0.2.3"));
    EXPECT_NE(captured_log().find("accept_connection(): 192.0.2.1 has 2 clients, the most for one address"),
              std::string::npos);
}

TEST_F(admission_test, a_client_silent_past_the_idle_timeout_is_closed_and_leaves_a_zombie)
{
    using std::chrono::seconds;
    settings.idle_timeout = 2;
    const auto now = std::chrono::steady_clock::now();
    for (int c = 0; c < 4; c++) {
        connect_client(c, place(c, 40.0 * c, 0, 0, c));
        clients[c].heard_at = now - seconds(3);
    }
    clients[1].heard_at = now - seconds(1);
    clients[2].frame_wait = 1;                    // the server owes it the next frame
    clients[3].tid = 9;                           // its turtle ended; the slot is someone else's
    place(9, 100, 100, 0, -1);
    capture_log();
    close_idle_clients(now);
    EXPECT_EQ(clients[0].sock, -1);
    EXPECT_TRUE(turtles[0].has(flag::alive | flag::zombie));
    EXPECT_NE(clients[1].sock, -1);
    EXPECT_NE(clients[2].sock, -1);
    EXPECT_EQ(clients[3].sock, -1);
    EXPECT_FALSE(turtles[9].has(flag::zombie));   // the robot is left alone
    EXPECT_NE(captured_log().find("sent nothing for 2 s"), std::string::npos);
    clients[2].frame_wait = 0;                    // its time counts from its last turn
    close_idle_clients(now + seconds(1));
    EXPECT_NE(clients[2].sock, -1);
    close_idle_clients(now + seconds(2));
    EXPECT_EQ(clients[1].sock, -1);
    EXPECT_EQ(clients[2].sock, -1);
}
