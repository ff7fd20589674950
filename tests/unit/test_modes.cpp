/*
 * Checks the switches between battle and turtle graphics mode and between private and public mode,
 * called directly or through the ! command, by reading the global flags they set and the log lines
 * they leave.
 */
#include "sim/modes.h"
#include "world_fixture.h"

using modes = world_test;

TEST_F(modes, battle_and_graphics_mode_set_their_flags_every_time)
{
    capture_log();
    toggle_battle_mode();
    EXPECT_EQ((std::array{battle_mode, walls_solid, show_names, show_scores}), (std::array{1, 1, 1, 1}));
    EXPECT_EQ(floor_valid, 0);
    // Raised again by hand, so that the 0 expected below can only come from the second toggle.
    floor_valid = 1;
    // A toggle that flipped each flag would now turn the walls solid; 0 shows that it sets them to
    // suit the mode.
    walls_solid = 0;                          // key b
    toggle_battle_mode();
    EXPECT_EQ((std::array{battle_mode, walls_solid, show_names, show_scores}), (std::array{0, 0, 0, 0}));
    EXPECT_EQ(floor_valid, 0);
    toggle_battle_mode();
    EXPECT_EQ(walls_solid, 1);                // solid again after the round trip
    EXPECT_EQ(captured_log(),
              "entering battle mode...\nentering turtle graphics mode...\nentering battle mode...\n");
}

TEST_F(modes, the_mode_command_chooses_by_its_word)
{
    connect_client(0, place(0, 0, 0));
    // One world serves all cases: "! up" and "! Up" both leave 0, so the word picks the mode and
    // does not flip it.
    struct { const char* cmd; int battle; } cases[] = {
        {"!", 1}, {"! -", 0}, {"! +", 1}, {"! up", 0}, {"! Up", 0}, {"! x", 1}, {"! U", 0}, {"! battle", 1}};
    capture_log();
    for (auto c : cases) {
        EXPECT_EQ(command(0, c.cmd), "OK @ 0 0\n") << c.cmd;
        EXPECT_EQ(battle_mode, c.battle) << c.cmd;
    }
    captured_log();
}

TEST_F(modes, private_mode_switches_both_servers_and_the_title)
{
    capture_log();
    toggle_private_mode();
    EXPECT_EQ(private_mode, 0);
    EXPECT_EQ(web_private_mode, 0);
    EXPECT_EQ(title_changed, 1);
    title_changed = 0;
    toggle_private_mode();
    EXPECT_EQ(private_mode, 1);
    EXPECT_EQ(web_private_mode, 1);
    EXPECT_EQ(title_changed, 1);
    EXPECT_EQ(captured_log(), "entering public mode...\nentering private mode...\n");
}
