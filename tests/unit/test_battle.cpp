/*
 * Plays battles frame by frame and checks shots, hits, dying and the order in which a frame steps
 * its turtles. A test places turtles, fires and calls frames(), which turns each scene from
 * run_frame() into words in the shared list drawn; the checks then read that list and the turtles
 * table. A bullet flies 2 units per frame and hits once it is closer than 10, so the frame counts
 * below follow from the distances.
 */
#include <string>
#include <vector>

#include "sim/battle.h"
#include "sim/firing.h"
#include "sim/motion.h"
#include "world_fixture.h"

namespace {
// What the frames' scenes drew, one word per part of a battle step.
std::vector<std::string> drawn;

std::string at(point p)
{
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

// The words of one step come in the order of these tests, whatever the scene holds; only the order
// of the steps themselves shows what the frame did first. One step can give several words, as when
// a bullet ends: bullet, stop, turtle, blast.
void note_steps(const frame_scene& scene)
{
    for (int k = 0; k < scene.step_count; k++) {
        const scene_step& s = scene.steps[k];
        const std::string tid = std::to_string(s.tid);
        if (s.parts & step_part::bullet)
            drawn.push_back("bullet " + at(s.bullet));
        if (s.parts & step_part::bullet_stop)
            drawn.push_back("stop " + at(s.bullet_stop));
        if (s.parts & step_part::turtle)
            drawn.push_back("turtle " + tid);
        if (s.parts & step_part::explosion)
            drawn.push_back("explosion " + tid);
        if (s.parts & step_part::blast)
            drawn.push_back("blast " + std::to_string(s.blast_alpha));
    }
}

class battle : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        drawn.clear();
    }

    static void frames(int n)
    {
        for (int k = 0; k < n; k++)
            note_steps(run_frame());
    }

    static int count_drawn(const std::string& prefix)
    {
        int n = 0;
        for (const std::string& s : drawn)
            n += s.rfind(prefix, 0) == 0;
        return n;
    }
};
} // namespace

TEST_F(battle, fire_is_refused_or_ignored)
{
    place(0, 0, 0, 0);
    EXPECT_EQ(fire(0), 0);
    EXPECT_TRUE(turtles[0].has(flag::firing));
    EXPECT_EQ(turtles[0].score, 99);
    EXPECT_EQ(fire(0), 0);                    // in flight: accepted, no second shot
    EXPECT_EQ(turtles[0].score, 99);

    // One reason for refusal per row: a free slot, a zombie, and a live turtle with no points to
    // pay for the shot.
    struct { uint32_t flags; int score; } refused[] = {
        {0, 100}, {flag::alive | flag::zombie, 100}, {flag::alive, 0}};
    for (auto r : refused) {
        place(1, 100, 100);
        turtles[1].flags = r.flags;
        turtles[1].score = r.score;
        EXPECT_EQ(fire(1), -1);
        EXPECT_FALSE(turtles[1].has(flag::firing));
    }
}

TEST_F(battle, a_bullet_stops_at_the_field_edge_with_a_blast)
{
    add_boundary_walls();
    place(0, 0, 0, 0);
    ASSERT_EQ(fire(0), 0);
    frames(125);                              // 2 units per frame, still free at x = 250
    EXPECT_TRUE(turtles[0].has(flag::firing));
    EXPECT_DOUBLE_EQ(turtles[0].bx, 250);
    drawn.clear();
    frames(1);                                // 252 is within 5 of the east edge
    EXPECT_FALSE(turtles[0].has(flag::firing));
    EXPECT_DOUBLE_EQ(turtles[0].bx, 250);     // the blast shows at the last free place
    EXPECT_EQ(drawn, (std::vector<std::string>{"bullet 250,0", "stop 252,0", "turtle 0", "blast 1.000000"}));
    EXPECT_EQ(turtles[0].blast_frames_left, 24);
    frames(23);
    EXPECT_EQ(fire(0), 0);                    // blast still showing: ignored
    EXPECT_FALSE(turtles[0].has(flag::firing));
    frames(1);
    EXPECT_EQ(turtles[0].blast_frames_left, 0);
    // The frame that stops the bullet draws the first blast and leaves 24, so the 1 + 23 + 1
    // frames since the list was cleared give 25.
    EXPECT_EQ(count_drawn("blast"), 25);
    EXPECT_EQ(fire(0), 0);
    EXPECT_TRUE(turtles[0].has(flag::firing));
}

TEST_F(battle, hits_move_score_and_the_fourth_kills)
{
    place(0, 0, 0, 0);
    connect_client(1, place(1, 30, 0));
    // The last hit finds only 10 points: the score stops at 0 and the turtle starts to die.
    int expected_victim[] = {70, 40, 10, 0};
    for (int hit = 0; hit < 4; hit++) {
        // While a blast shows, fire() returns 0 without shooting, and the ASSERT on the next line
        // would not notice.
        turtles[0].blast_frames_left = 0;
        ASSERT_EQ(fire(0), 0);
        frames(11);                           // within 10 of the victim after 22 units
        EXPECT_EQ(turtles[1].score, expected_victim[hit]) << hit;
        EXPECT_EQ(turtles[1].events, event::got_hit);
        turtles[1].events = 0;
    }
    // Each shot costs 1 and each hit pays 11, the killing one too: 100 + 4 * 10 = 140.
    EXPECT_EQ(turtles[0].score, 100 + 4 * (11 - 1));
    EXPECT_FALSE(turtles[0].has(flag::firing));
    EXPECT_EQ(turtles[0].blast_frames_left, 0); // no blast at a killing hit
    EXPECT_EQ(turtles[1].ttl, 49);            // dying since the hit's frame
    close_clients_of_ended_turtles();
    EXPECT_GE(clients[1].sock, 0);             // still connected
    // These frames bring ttl from 49 to 1 and the next one ends the turtle; only after that may
    // its client be closed.
    frames(48);
    EXPECT_TRUE(turtles[1].has(flag::alive)); // still alive, still blocking
    frames(1);
    EXPECT_FALSE(turtles[1].has(flag::alive));
    close_clients_of_ended_turtles();
    EXPECT_EQ(clients[1].sock, -1);
}

TEST_F(battle, dying_shows_the_explosion_for_fifteen_frames)
{
    place(0, 0, 0, 0);
    turtles[0].ttl = 50;
    frames(50);
    EXPECT_EQ(count_drawn("explosion"), 15);
    EXPECT_EQ(count_drawn("turtle"), 50);
    EXPECT_FALSE(turtles[0].has(flag::alive));
    frames(1);
    EXPECT_EQ(count_drawn("turtle"), 50);     // a free slot is not drawn
}

TEST_F(battle, one_victim_per_frame_the_lowest_tid)
{
    place(0, -100, -100, 0);
    place(1, 5, 0);
    place(2, -4, 3);
    // The shot is set up by hand to start between the two turtles. One step takes the bullet from
    // x = -2 to the origin, which is 5 from (5, 0) and 5 from (-4, 3), so distance cannot decide
    // between them.
    turtles[0].flags |= flag::firing;
    turtles[0].bx = -2;
    turtles[0].by = 0;
    turtles[0].bhead = 0;
    frames(1);
    EXPECT_EQ(turtles[1].score, 70);
    EXPECT_EQ(turtles[2].score, 100);
}

TEST_F(battle, a_victim_left_at_zero_lives_but_cannot_act_in_battle_mode)
{
    place(0, 0, 0, 0);
    place(1, 30, 0, 90);
    turtles[1].score = 30;
    fire(0);
    frames(11);
    // 30 - 30 is exactly 0 and does not kill, unlike a hit on a turtle with 10 points; ttl stays
    // 0, so it is not dying.
    EXPECT_EQ(turtles[1].score, 0);
    EXPECT_EQ(turtles[1].ttl, 0);
    EXPECT_TRUE(turtles[1].has(flag::alive));
    battle_mode = 1;
    EXPECT_EQ(turtle_forward(1, 1), -1);
    EXPECT_EQ(turtle_turn(1, 1), -1);
    EXPECT_EQ(fire(1), -1);
}

TEST_F(battle, drones_die_from_one_hit_and_reward_only_close_shooters)
{
    struct { double distance; int score; } cases[] = {{30, 110}, {50, 99}};
    for (auto c : cases) {
        world_clear();
        place(0, 0, 0, 0);
        place_kind(1, c.distance, 0, flag::drone | flag::robot);
        fire(0);
        // The hits come in frames 11 and 21, so 15 and 25 frames end shortly after them, with the
        // drone still dying.
        frames(static_cast<int>(c.distance / 2));
        EXPECT_EQ(turtles[0].score, c.score) << c.distance;
        EXPECT_GT(turtles[1].ttl, 0) << c.distance;
        EXPECT_EQ(turtles[0].blast_frames_left, 0);
        frames(50);
        EXPECT_FALSE(turtles[1].has(flag::alive));
    }
}

TEST_F(battle, obstacles_are_never_harmed)
{
    place(0, 0, 0, 0);
    place_kind(1, 30, 0, flag::obstacle);
    fire(0);
    frames(11);
    EXPECT_FALSE(turtles[0].has(flag::firing));
    EXPECT_EQ(turtles[0].score, 99);
    EXPECT_EQ(turtles[1].ttl, 0);
    EXPECT_EQ(turtles[1].events, 0u);
    EXPECT_EQ(turtles[0].blast_frames_left, 24);
}

TEST_F(battle, dying_turtles_are_transparent_and_dead_shooters_keep_their_bullet)
{
    place(0, 0, 0, 0);
    place(1, 30, 0);
    place(2, 60, 0);
    turtles[1].ttl = 40;                      // dying: the bullet passes through
    fire(0);
    turtles[0].flags &= ~flag::alive;         // the shooter dies with its bullet in flight
    // The bullet goes 52 units, to 8 from turtle 2. Meanwhile ttl of turtle 1 falls from 40 to 14,
    // so it is dying all the time the bullet passes.
    frames(26);
    EXPECT_EQ(turtles[1].score, 100);
    EXPECT_EQ(turtles[2].score, 70);
    EXPECT_EQ(turtles[0].score, 99 + 11);     // an ordinary victim still pays a dead shooter
}

TEST_F(battle, the_frame_steps_obstacles_and_drones_first)
{
    place(0, 0, 0, 0);
    place_kind(1, 50, 0, flag::obstacle);
    place(2, 100, 0);
    place_kind(3, 150, 0, flag::drone);
    frames(1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"turtle 1", "turtle 3", "turtle 0", "turtle 2"}));
}
