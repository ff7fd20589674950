// Admission to the turtle port: the turtle a newcomer gets when the table is
// full of zombies, or of live turtles.
#include "server/admission.h"
#include "sim/zombies.h"
#include "world_fixture.h"

namespace {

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
    EXPECT_EQ(client_turtle(3, "127.0.0.1", 4000), 12);
    EXPECT_EQ(turtles[12].owner, 3);
    EXPECT_TRUE(turtles[20].has(flag::zombie)); // as old, but a later slot
    EXPECT_EQ(client_turtle(4, "127.0.0.1", 4001), 20);
    EXPECT_EQ(client_turtle(5, "127.0.0.1", 4002), 7);
    const std::string log = captured_log();
    EXPECT_NE(log.find("the zombie \"first\" (turtle 12) is erased to make room for 127.0.0.1 4000"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the zombie \"late?line\" (turtle 7)"), std::string::npos) << log;
}

TEST_F(admission_test, a_table_of_live_turtles_refuses_and_a_free_slot_spares_the_zombies)
{
    fill_table();
    EXPECT_EQ(client_turtle(0, "127.0.0.1", 4000), -1);
    EXPECT_EQ(turtle_count, MAX_TURTLE);
    for (int t = 0; t < MAX_TURTLE; t++)
        EXPECT_TRUE(turtles[t].has(flag::alive)) << t;

    turtle_make_zombie(4, 10.0);
    turtles[9].flags = 0; // a free slot: the zombie stays
    EXPECT_EQ(client_turtle(0, "127.0.0.1", 4000), 9);
    EXPECT_TRUE(turtles[4].has(flag::zombie));
}
