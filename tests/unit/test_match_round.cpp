// A round of a match on the field: which turtle is whose bot, the hits and
// deaths counted as the frames run, scores and coins at the end, when one team
// is left, and a field set up the same way for the same seed.
#include <array>
#include <string>

#include "match/match_round.h"
#include "sim/firing.h"
#include "world_fixture.h"

namespace {

class match_round_test : public world_test {
protected:
    match_plan plan;

    void SetUp() override
    {
        world_test::SetUp();
        std::string error;
        ASSERT_TRUE(match_plan_parse(R"({"mode": "battle", "seed": 5, "bots": [
            {"name": "hunter", "team": 1, "run": ["x"]},
            {"name": "hunter-x", "team": 2, "run": ["x"]},
            {"name": "spinner", "team": 2, "run": ["x"]}]})",
                                     "/m", plan, error))
            << error;
    }

    void frames(match_round& round, int n)
    {
        for (int k = 0; k < n; k++) {
            run_frame();
            round.watch();
        }
    }

    static void name(int tid, const char* n)
    {
        std::snprintf(turtles[tid].name, sizeof turtles[tid].name, "%s", n);
    }
};

TEST_F(match_round_test, a_turtle_is_the_bot_s_whose_code_let_it_in_whatever_it_is_called)
{
    match_round round(plan, 1);
    round.set_up_field();
    round.admitted(0, place(0, -100, 0));
    round.admitted(0, place(1, -50, 0));
    round.admitted(2, place(2, 50, 0));
    EXPECT_STREQ(turtles[0].name, "hunter");
    EXPECT_STREQ(turtles[1].name, "hunter-2");   // the bot's second turtle
    EXPECT_STREQ(turtles[2].name, "spinner");
    EXPECT_EQ(turtles[2].team, 2);
    // A name proves nothing: spinner's turtle called hunter is still spinner's.
    name(2, "hunter");
    EXPECT_EQ(round.bot_of_turtle(2), 2);
    EXPECT_EQ(round.bot_of_turtle(1), 0);
    // A slot that a robot took over is nobody's bot.
    turtles[1].flags = 0;
    ASSERT_EQ(turtle_spawn(flag::robot, -1), 1);
    EXPECT_EQ(round.bot_of_turtle(1), -1);
    EXPECT_EQ(round.bot_of_turtle(3), -1);
    EXPECT_TRUE(round.ever_connected(0));
    EXPECT_FALSE(round.ever_connected(1));
}

TEST_F(match_round_test, hits_deaths_scores_and_the_last_team)
{
    match_round round(plan, 1);
    round.set_up_field();
    round.admitted(0, place(0, -100, 0, 0));
    round.admitted(2, place(1, -60, 0, 180));
    turtles[1].score = 40; // two hits kill it
    round.admitted(1, place(2, 100, 100, 0));
    turtles[0].ncoin = 3;
    frames(round, 1);
    EXPECT_FALSE(round.one_team_left());
    EXPECT_TRUE(round.ever_connected(0));
    // Each on its bot's team of the match.
    EXPECT_EQ((std::array{turtles[0].team, turtles[1].team, turtles[2].team}), (std::array{1, 2, 2}));

    for (int shot = 0; shot < 2; shot++) {
        ASSERT_EQ(fire(0), 0);
        frames(round, 45); // 30 units at 2 a frame to the hit, then the blast
    }
    // spinner is dying; hunter-x of the same team is still in the game.
    EXPECT_GT(turtles[1].ttl, 0);
    EXPECT_FALSE(round.one_team_left());
    frames(round, 60); // the death takes 50 frames and is counted once
    std::vector<bot_result> t = round.tallies();
    EXPECT_EQ(t[0].hits, 2);
    EXPECT_EQ(t[0].score, 100 - 2 + 2 * 11);
    EXPECT_EQ(t[0].coins, 3);
    EXPECT_EQ(t[2].deaths, 1);
    EXPECT_EQ(t[2].score, 0);
    EXPECT_EQ(t[1].hits, 0);

    turtles[2].flags |= flag::zombie; // hunter-x's bot went: team 2 is out
    frames(round, 1);
    EXPECT_TRUE(round.one_team_left());
}

TEST_F(match_round_test, the_same_seed_sets_up_the_same_maze)
{
    plan.maze = true;
    auto field = [this](int r) {
        match_round round(plan, r);
        round.set_up_field();
        std::string walls_and_drones;
        for (int i = 0; i < wall_count; i++)
            walls_and_drones += std::to_string(walls[i].x1) + "," + std::to_string(walls[i].y1) + " ";
        for (int i = 0; i < turtle_count; i++)
            walls_and_drones += std::to_string(turtles[i].x()) + "," + std::to_string(turtles[i].y()) + " ";
        EXPECT_EQ(maze_mode, 1);
        EXPECT_EQ(battle_mode, 1);
        return walls_and_drones;
    };
    const std::string first = field(1);
    random_seed(99); // whatever ran in between
    EXPECT_EQ(field(1), first);
    EXPECT_NE(field(2), first); // each round its own maze
    EXPECT_GT(wall_count, 8);
}

} // namespace
