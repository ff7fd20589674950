// The field step of a frame and the scene it fills: the order of its parts,
// the owners of the floor marks, the field as the frame leaves it, and what
// the frames change in the world.
#include <string>
#include <vector>

#include "sim/battle.h"
#include "sim/firing.h"
#include "sim/coins.h"
#include "world_fixture.h"

namespace {

// The scene's marks and steps, one line each.
std::vector<std::string> scene_lines(const frame_scene& s)
{
    std::vector<std::string> lines;
    for (const owned_marks& m : s.marks) {
        lines.push_back("marks " + std::to_string(m.owner.tid) + "/" + std::to_string(m.owner.generation) +
                        (m.marks.has_label ? " label" : ""));
    }
    for (int k = 0; k < s.step_count; k++) {
        const scene_step& step = s.steps[k];
        lines.push_back("turtle " + std::to_string(step.tid) + " eye " + std::to_string(step.turtle.eye));
    }
    return lines;
}

class world_frame_test : public world_test {
protected:
    // Turtle 0 draws with its pen and stamps a label, drone 1 stands by,
    // turtle 2 stands on a coin and sees turtle 0 with its range sensor.
    void SetUp() override
    {
        world_test::SetUp();
        connect_client(0, place(0, -100, 0));
        place_kind(1, 100, 100, flag::drone);
        connect_client(2, place(2, -150, 0));
        coins_reset();
        command(2, "O B");
        command(2, "O S");
        command(0, "P D");
        command(0, "F 20");
        command(0, "S 6869"); // "hi"
        turtles[2].eye_target = 0;
    }
};

} // namespace

TEST_F(world_frame_test, the_scene_holds_the_marks_then_the_sweep_in_the_frame_order)
{
    battle_mode = 1;
    const frame_scene& s = run_frame();
    EXPECT_EQ(scene_lines(s), (std::vector<std::string>{
                                  // The pen-down point and the move came in the
                                  // same stretch: kept, then the label.
                                  "marks 0/0", "marks 0/0", "marks 0/0 label",
                                  "turtle 1 eye -1", // drones and obstacles first
                                  "turtle 0 eye -1",
                                  "turtle 2 eye 0", // its sensor's find, taken once
                              }));
    const scene_step& seer = s.steps[2];
    EXPECT_EQ(seer.turtle.eye_at.x, turtles[0].x());
    EXPECT_TRUE(s.floor.repaint);                      // the first frame paints the floor
    EXPECT_EQ(turtles[2].events & event::coin_near, event::coin_near);
    EXPECT_TRUE(run_frame().marks.empty());              // nothing new for the floor
    EXPECT_EQ(scene_lines(s)[2], "turtle 2 eye -1");
    EXPECT_FALSE(s.floor.repaint);
}

TEST_F(world_frame_test, sight_lines_wait_for_battle_mode)
{
    EXPECT_EQ(run_frame().steps[2].turtle.eye, -1);
    EXPECT_EQ(turtles[2].eye_target, 0);
    battle_mode = 1;
    EXPECT_EQ(run_frame().steps[2].turtle.eye, 0);
}

TEST_F(world_frame_test, a_turtle_born_in_a_reused_slot_owns_its_marks_as_a_new_generation)
{
    run_frame();
    const uint32_t first = turtles[0].generation;
    turtles[0].flags = 0;                              // the slot is free again
    ASSERT_EQ(turtle_spawn(0, 0), 0);
    EXPECT_NE(turtles[0].generation, first);
    command(0, "P D");
    const frame_scene& s = run_frame();
    ASSERT_EQ(s.marks.size(), 1u);
    EXPECT_EQ(s.marks[0].owner.tid, 0);
    EXPECT_EQ(s.marks[0].owner.generation, turtles[0].generation);
    EXPECT_EQ(s.turtles[0].generation, turtles[0].generation);
}

TEST_F(world_frame_test, the_scene_holds_the_field_as_the_frame_leaves_it)
{
    battle_mode = 1;
    place(3, 100, 80, 90);
    turtle_spawn(flag::robot, -1);                     // moves after it is drawn
    const frame_scene& s = run_frame();
    ASSERT_EQ(s.turtle_count, turtle_count);
    for (int t = 0; t < turtle_count; t++) {
        EXPECT_EQ(s.turtles[t].x, turtles[t].x()) << t;
        EXPECT_EQ(s.turtles[t].flags, turtles[t].flags) << t;
        EXPECT_EQ(s.turtles[t].events, turtles[t].events) << t;
    }
    EXPECT_EQ(s.coin_count, coin_count);
    EXPECT_EQ(s.coins[0].x, coins[0].x);
    // The walls are copied in the frames that change them.
    put_wall(0, 0, 10, 0);
    EXPECT_TRUE(run_frame().walls_changed);
    EXPECT_EQ(s.wall_count, wall_count);
    EXPECT_EQ(s.walls[1].x1, walls[1].x1);
    EXPECT_FALSE(run_frame().walls_changed);
    EXPECT_EQ(s.modes.battle_mode, 1);
    EXPECT_EQ(s.tick, tick.load());
}

TEST_F(world_frame_test, the_frames_advance_the_field)
{
    constexpr int FRAMES = 70; // the bullet's flight, the drone's dying and the blast
    battle_mode = 1;
    place(3, 100, 80, 90);
    fire(3);
    for (int f = 0; f < FRAMES; f++)
        run_frame();
    const turtle& t0 = turtles[0];
    EXPECT_EQ(t0.stroke_len, 2);                        // the pen-down point and the move
    EXPECT_TRUE(t0.has(flag::drawn));
    EXPECT_EQ(t0.label[0], '\0');                       // the label was stamped
    EXPECT_EQ(turtles[2].eye_target, -1);
    EXPECT_FALSE(turtles[1].has(flag::alive));          // hit, and done dying
    EXPECT_EQ(turtles[3].score, 100 - SHOT_COST + HIT_REWARD);
    EXPECT_FALSE(turtles[3].has(flag::firing));
}

TEST_F(world_frame_test, an_erase_names_the_owner_and_what_it_drew_since_the_last_frame_is_never_drawn)
{
    connect_client(3, place(3, 100, -100));
    command(3, "P D");
    command(3, "F 15");
    // Turtle 0 drew before its V in the same stretch: none of it is drawn.
    command(0, "F 5");
    EXPECT_EQ(command(0, "V"), "OK @ 0 0\n");
    EXPECT_EQ(clients[0].frame_wait, 5); // P D, F 20, S, F 5, and V: paced as the floor commands are
    const frame_scene& s = run_frame();
    ASSERT_EQ(s.erased_count, 1);
    EXPECT_TRUE(s.erased[0] == (mark_owner{0, turtles[0].generation}));
    for (const owned_marks& m : s.marks)
        EXPECT_NE(m.owner.tid, 0);
    EXPECT_FALSE(s.marks.empty()); // turtle 3's stay
    // What it draws after an erase is drawn, after the erase.
    command(0, "V");
    command(0, "F 5");
    const frame_scene& t = run_frame();
    EXPECT_EQ(t.erased_count, 1);
    ASSERT_FALSE(t.marks.empty());
    EXPECT_EQ(t.marks.back().owner.tid, 0);
    EXPECT_EQ(run_frame().erased_count, 0); // asked once, done once
}
