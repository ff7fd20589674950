// The field step of a frame, through a recording draw table: the order of its
// parts, and that the world changes the same whether anything draws or not.
#include <string>
#include <vector>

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
    battle_mode = 1;
    turtles[1].ttl = 1;                                 // the drone's last dying frame
    world_frame({});
    const turtle& t0 = turtles[0];
    EXPECT_EQ(t0.stroke_len, 2);                        // the pen-down point and the move
    EXPECT_TRUE(t0.has(flag::drawn));
    EXPECT_EQ(t0.label[0], '\0');                       // the label was stamped
    EXPECT_EQ(turtles[2].events & event::coin_near, event::coin_near);
    EXPECT_EQ(turtles[2].eye_target, -1);
    EXPECT_FALSE(turtles[1].has(flag::alive));
}
