// The field step of a frame, through a recording draw table: the order of its
// parts, and that the world changes the same whether anything draws or not.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/battle.h"
#include "sim/firing.h"
#include "sim/coins.h"
#include "sim/world_frame.h"
#include "world_fixture.h"

namespace {
// What the frame asked the display to draw, one line per hook call, with what
// the hook could see of the world at that moment.
std::vector<std::string> drawn;

std::string at_tid(const char* what, int tid)
{
    return std::string(what) + " " + std::to_string(tid);
}

// The first recorded line that starts with `prefix`.
std::string drawn_line(const std::string& prefix)
{
    for (const std::string& line : drawn)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

const draw_ops recorder = {
    .marks = [](int tid, const floor_marks& m) {
        drawn.push_back(at_tid("marks", tid) + (m.has_label ? " label" : "") +
                        " coin-event " + std::to_string(turtles[2].events & event::coin_near));
    },
    .scene = [] { drawn.push_back("scene"); },
    .bullet = [](double, double) { drawn.push_back("bullet"); },
    .bullet_stop = [](double, double) { drawn.push_back("stop"); },
    .turtle = [](int tid, sight_targets sight) {
        drawn.push_back(at_tid("turtle", tid) + " eye " + std::to_string(sight.eye));
    },
    .explosion = [](int tid) { drawn.push_back(at_tid("explosion", tid)); },
    .turtle_end = [](int tid) { drawn.push_back(at_tid("end", tid)); },
    .blast = [](double, double, double) { drawn.push_back("blast"); },
    .overlays = [] { drawn.push_back("overlays"); },
};

// Everything of the world a frame may change, exactly (doubles in hex).
std::string world_state()
{
    std::string s;
    char line[512];
    for (int t = 0; t < turtle_count; t++) {
        const turtle& u = turtles[t];
        std::snprintf(line, sizeof line,
                      "%d: flags %x events %x head %a ttl %d bttf %d score %d bullet %a %a %a stroke %d "
                      "coins %d eye %d radar %d label '%s' path",
                      t, u.flags, u.events, u.head, u.ttl, u.bttf, u.score, u.bhead, u.bx, u.by, u.stroke_len,
                      u.ncoin, u.eye_target, u.radar_target, u.label);
        s += line;
        for (const point& p : u.path) {
            std::snprintf(line, sizeof line, " %a %a", p.x, p.y);
            s += line;
        }
        s += '\n';
    }
    for (int c = 0; c < MAX_COIN; c++) {
        std::snprintf(line, sizeof line, "coin %d %a %a %d %x\n", coins[c].id, coins[c].x, coins[c].y,
                      coins[c].ord, coins[c].flags);
        s += line;
    }
    std::snprintf(line, sizeof line, "coins %d bank %d ended %u\n", coin_count, coin_bank, turtles_ended.load());
    return s + line;
}

class world_frame_test : public world_test {
protected:
    // Turtle 0 draws with its pen and stamps a label, drone 1 stands by,
    // turtle 2 stands on a coin and sees turtle 0 with its range sensor.
    void SetUp() override
    {
        world_test::SetUp();
        drawn.clear();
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

TEST_F(world_frame_test, parts_run_in_the_frame_order)
{
    battle_mode = 1;
    world_frame(recorder);
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         // The coin watch ran first. The pen-down point and the
                         // move came in the same stretch: kept, then the label.
                         "marks 0 coin-event 32", "marks 0 coin-event 32",
                         "marks 0 label coin-event 32",
                         "scene",
                         "turtle 1 eye -1", "end 1",    // drones and obstacles first
                         "turtle 0 eye -1", "end 0",
                         "turtle 2 eye 0", "end 2",     // its sensor's find, taken once
                         "overlays",
                     }));
    drawn.clear();
    world_frame(recorder);                              // nothing new for the floor
    EXPECT_EQ(drawn.front(), "scene");
    EXPECT_EQ(drawn_line("turtle 2"), "turtle 2 eye -1");
}

TEST_F(world_frame_test, sight_lines_wait_for_battle_mode)
{
    world_frame(recorder);
    EXPECT_EQ(drawn_line("turtle 2"), "turtle 2 eye -1");
    EXPECT_EQ(turtles[2].eye_target, 0);
    battle_mode = 1;
    drawn.clear();
    world_frame(recorder);
    EXPECT_EQ(drawn_line("turtle 2"), "turtle 2 eye 0");
}

TEST_F(world_frame_test, the_world_changes_the_same_without_drawing)
{
    constexpr int FRAMES = 70; // the bullet's flight, the drone's dying and the blast
    // The fixture afresh, with turtle 3 firing at drone 1 from 20 away and a
    // robot drawing from the random generator; the world after each frame.
    auto run = [this](const draw_ops& ops) {
        TearDown();
        SetUp();
        battle_mode = 1;
        place(3, 100, 80, 90);
        fire(3);
        turtle_spawn(flag::robot, -1);                  // no command: the label stays for the frame
        std::vector<std::string> states;
        for (int f = 0; f < FRAMES; f++) {
            world_frame(ops);
            states.push_back(world_state());
        }
        return states;
    };
    const std::vector<std::string> with_drawing = run(recorder);
    EXPECT_NE(drawn_line("bullet"), "");
    const std::vector<std::string> undrawn = run({});
    for (int f = 0; f < FRAMES; f++)
        ASSERT_EQ(undrawn[f], with_drawing[f]) << "after frame " << f;
    // What the frames did, without drawing.
    const turtle& t0 = turtles[0];
    EXPECT_EQ(t0.stroke_len, 2);                        // the pen-down point and the move
    EXPECT_TRUE(t0.has(flag::drawn));
    EXPECT_EQ(t0.label[0], '\0');                       // the label was stamped
    EXPECT_EQ(turtles[2].events & event::coin_near, event::coin_near);
    EXPECT_EQ(turtles[2].eye_target, -1);
    EXPECT_FALSE(turtles[1].has(flag::alive));          // hit, and done dying
    EXPECT_EQ(turtles[3].score, 100 - SHOT_COST + HIT_REWARD);
    EXPECT_FALSE(turtles[3].has(flag::firing));
}
