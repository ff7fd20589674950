// A drawing and a battle, run frame by frame through the live field's frame
// while it is recorded, then read back: every frame's scene holds what it
// held live (all that the display draws, the marks' dabs stamped again), and
// the turtles, walls and coins documents read the same at the end of every
// frame.
#include <cstdio>
#include <string>
#include <vector>

#include "app/field_source.h"
#include "record/field_recording.h"
#include "record/recording_reader.h"
#include "server/turtle_server.h"
#include "sim/modes.h"
#include "web/json_documents.h"
#include "world_fixture.h"

namespace {

// Seventeen significant digits are enough to tell any two doubles apart, so equal texts mean equal
// values and a rounding error in the recording shows up. The longest finite result has 24
// characters (sign, 17 digits, point, e-308), well within the buffer.
std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string rgb_text(rgb c)
{
    return num(c.r) + "," + num(c.g) + "," + num(c.b);
}

std::string at(point p)
{
    return num(p.x) + "," + num(p.y);
}

std::string marks_seen(const owned_marks& o)
{
    static mark_dabs dabs;
    const floor_marks& m = o.marks;
    std::string s = "marks " + std::to_string(o.owner.tid) + "/" + std::to_string(o.owner.generation) + " piece " +
                    std::to_string(static_cast<int>(m.piece));
    if (m.piece == piece_kind::line || m.piece == piece_kind::point)
        s += " size " + num(m.piece_size); // a polygon has none
    for (int i = 0; i < m.corner_count; i++)
        s += " " + at(m.corners[i].at) + ":" + rgb_text(m.corners[i].color);
    curve_stamp(m, dabs);
    s += " dabs " + std::to_string(dabs.dab_total);
    if (dabs.dab_total > 0)
        s += " in " + rgb_text(m.dab_color);
    for (int i = 0; i < dabs.dab_total; i++)
        s += " " + num(dabs.dabs[i].x) + "," + num(dabs.dabs[i].y) + "," + num(dabs.dabs[i].size);
    if (m.has_label)
        s += " label " + std::string(m.label) + " at " + at(m.label_at) + " in " + rgb_text(m.label_color);
    return s;
}

std::string step_seen(const frame_scene& f, const scene_step& s)
{
    std::string line = "step " + std::to_string(s.tid);
    if (s.parts & step_part::bullet)
        line += " bullet " + at(s.bullet);
    if (s.parts & step_part::bullet_stop)
        line += " stop " + at(s.bullet_stop);
    if (s.parts & step_part::turtle) {
        const drawn_turtle& t = s.turtle;
        line += " turtle at " + num(t.x) + "," + num(t.y) + " head " + num(t.head) + " ttl " +
                std::to_string(t.ttl) + " score " + std::to_string(t.score) + " ncoin " + std::to_string(t.ncoin) +
                " team " + std::to_string(t.team) + " flags " +
                std::to_string(t.flags & (flag::alive | flag::obstacle | flag::drone)) + " name " +
                f.turtles[s.tid].name + " eye " + std::to_string(t.eye) + "@" + at(t.eye_at) + " radar " +
                std::to_string(t.radar) + "@" + at(t.radar_at);
    }
    if (s.parts & step_part::explosion)
        line += " explosion";
    if (s.parts & step_part::blast)
        line += " blast " + at(s.blast) + " " + num(s.blast_alpha);
    return line;
}

// Everything of a scene that the display draws, but the operator's view.
std::vector<std::string> scene_seen(const frame_scene& f)
{
    std::vector<std::string> lines;
    lines.push_back("floor " + std::to_string(f.floor.repaint) + " " + rgb_text(f.floor.color) + " " +
                    std::to_string(f.floor.battle));
    for (const owned_marks& m : f.marks)
        lines.push_back(marks_seen(m));
    std::string s = "scene tick " + std::to_string(f.tick) + " battle " + std::to_string(f.modes.battle_mode) +
                    " labels " + std::to_string(f.modes.show_scores) + std::to_string(f.modes.show_names) +
                    " walls " + std::to_string(f.wall_count);
    for (int i = 0; i < f.wall_count; i++)
        s += " " + num(f.walls[i].x1) + "," + num(f.walls[i].y2) + "," + std::to_string(f.walls[i].flags);
    s += " coin_count " + std::to_string(f.coin_count) + " coins";
    for (int i = 0; i < f.coin_count; i++)
        if (f.coins[i].flags & coin_flag::active)
            s += " " + std::to_string(f.coins[i].ord) + "@" + num(f.coins[i].x) + "," + num(f.coins[i].y);
    s += " cards";
    for (int p = 0; p < MAX_CARD; p++) {
        const int c = f.card_order[p];
        if (f.cards[c].flags & card_flag::active)
            s += " " + std::to_string(c) + "@" + num(f.cards[c].x) + "," + num(f.cards[c].y);
    }
    lines.push_back(s);
    for (int k = 0; k < f.step_count; k++)
        lines.push_back(step_seen(f, f.steps[k]));
    return lines;
}

std::string documents(const frame_scene& f)
{
    return std::string(turtles_json(f).data()) + "\n" + std::string(walls_json(f).data()) + "\n" +
           std::string(coins_json(f).data()) + "\n" + std::string(cards_json(f).data());
}

class replay_test : public world_test {
protected:
    // Entry n of both vectors belongs to the same frame; live_frame appends to them together, and
    // the replay loop indexes both with one counter.
    std::vector<std::vector<std::string>> live_frames;
    std::vector<std::string> live_documents;

    // One live frame, as the program runs it.
    void live_frame()
    {
        tick++;
        const frame_scene& s = field_frame_locked();
        live_frames.push_back(scene_seen(s));
        live_documents.push_back(documents(s));
    }

    void TearDown() override
    {
        // Also reached when an ASSERT has left the test early with the recording still running.
        // After a full run this is the second stop, so stopping twice must do no harm.
        field_recording_stop();
        world_test::TearDown();
    }
};

TEST_F(replay_test, every_frame_draws_and_reads_as_it_did_live)
{
    const std::string path = ::testing::TempDir() + "quorvane-replay-" + std::to_string(getpid()) + ".qvr";
    ASSERT_TRUE(field_recording_start(path.c_str()));
    // The drawing: lines, points, polygons and a curve stroke, colours and a label.
    connect_client(0, place(0, -200, -100));
    connect_client(1, place(1, -100, 100, 90));
    connect_client(2, place(2, 100, -50, 45));
    command(0, "N 616c696365"); // alice
    for (const char* c : {"K 1 0 0", "W 3", "P D"})
        command(0, c);
    for (const char* c : {"L B", "W 4", "K 0 0.5 1", "P D"})
        command(1, c);
    for (const char* c : {"L S", "P D"})
        command(2, c);
    for (int n = 0; n < 30; n++) {
        command(0, n % 3 ? "F 7" : "T L 25");
        command(1, n < 20 ? (n % 2 ? "F 6" : "T R 15") : n == 20 ? "P U" : "L P");
        if (n > 20)
            command(1, n % 2 ? "P D" : "F 4");
        command(2, n % 4 ? "F 9" : "T L 70");
        if (n == 10)
            command(0, "S 6869"); // "hi"
        if (n == 12)
            command(2, "H 0.2 0.2 0.3"); // a new floor colour repaints the floor
        live_frame();
    }
    // The battle: robots that are drawn before they move, a drone, coins,
    // cards, sight lines, a hit, a death and blasts.
    toggle_battle_mode();
    connect_client(3, place(3, 0, 0, 0));
    place(4, 40, 0, 180, -1);
    turtles[4].score = 20; // the first shot kills it
    put_wall(100, -50, 100, 50); // the second stops here
    command(3, "D");
    command(3, "R");
    command(3, "R");
    command(3, "O B");
    command(3, "O S");
    command(3, "Z 1 -50 -50");
    command(3, "Z 2 -40 -45");
    for (int n = 0; n < 90; n++) {
        if (n == 1 || n == 25)
            command(3, "X");
        if (n % 10 == 2)
            command(2, "Q R 1");
        if (n == 5)
            command(3, "Q F");
        if (n == 30)
            command(1, "O B");
        if (n == 31)
            command(1, "O S");
        if (n == 60)
            command(3, "Z 1 10 10");
        live_frame();
    }
    field_recording_stop();

    recording_reader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path.c_str(), error)) << error;
    world_clear();
    size_t n = 0;
    for (const recorded_frame* f = reader.next(); f; f = reader.next(), n++) {
        ASSERT_LT(n, live_frames.size());
        const std::vector<std::string> lines = scene_seen(f->scene);
        ASSERT_EQ(lines.size(), live_frames[n].size()) << "frame " << n;
        for (size_t i = 0; i < lines.size(); i++)
            ASSERT_EQ(lines[i], live_frames[n][i]) << "frame " << n;
        ASSERT_EQ(documents(f->scene), live_documents[n]) << "frame " << n;
    }
    EXPECT_EQ(n, live_frames.size());
    EXPECT_FALSE(reader.cut_off());

    // The story held what it is meant to show.
    auto seen = [this](const std::string& what, const std::string& unless = "\x01") {
        for (const auto& frame : live_frames)
            for (const std::string& line : frame)
                if (line.find(what) != std::string::npos && line.find(unless) == std::string::npos)
                    return true;
        return false;
    };
    for (const char* what : {"label hi", "piece 3", "piece 2", "explosion", "blast", "bullet", "stop", "floor 1 0.2",
                             "cards 1@", "coins 0@", "name alice", "ttl 49"})
        EXPECT_TRUE(seen(what)) << what;
    EXPECT_TRUE(seen("step 2 ", "radar -1")) << "a radar line";
    EXPECT_TRUE(seen("marks 1/", "dabs 0 ")) << "a curve piece";
    std::remove(path.c_str());
}

} // namespace
