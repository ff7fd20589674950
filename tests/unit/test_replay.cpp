// A drawing and a battle, run frame by frame through the live field step
// while it is recorded, then read back and replayed through the same drawing
// table: every hook call of every frame sees what it saw live (its arguments
// and the world it reads), and the turtles, walls and coins documents read
// the same at the end of every frame.
#include <cstdio>
#include <string>
#include <vector>

#include "record/field_recording.h"
#include "record/recording_reader.h"
#include "record/replay_frame.h"
#include "server/turtle_server.h"
#include "sim/modes.h"
#include "sim/world_frame.h"
#include "web/json_documents.h"
#include "world_fixture.h"

namespace {

// The log shared by the hooks and both passes. live_frame clears it, lets the hooks fill it and
// keeps a copy; the replay loop clears it again and compares it with that copy entry by entry.
std::vector<std::string> lines;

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

std::string place(int tid)
{
    // A sight target may be negative, meaning there is none. It must be caught before the table is
    // indexed, and the "-" written here is what the radar check at the end of the test looks for.
    if (tid < 0)
        return "-";
    const turtle& t = turtles[tid];
    return num(t.x()) + "," + num(t.y());
}

// Everything the display reads of the world when it draws a turtle.
std::string turtle_seen(int tid)
{
    const turtle& t = turtles[tid];
    // The flags are masked to three bits, so a difference in any other flag does not fail the
    // comparison. A flag that the display starts to read has to be added to this mask.
    return std::to_string(tid) + " at " + place(tid) + " head " + num(t.head) + " ttl " + std::to_string(t.ttl) +
           " score " + std::to_string(t.score) + " ncoin " + std::to_string(t.ncoin) + " team " +
           std::to_string(t.team) + " flags " + std::to_string(t.flags & (flag::alive | flag::obstacle | flag::drone)) +
           " name " + t.name + " tick " + std::to_string(tick.load()) + " coins " + std::to_string(coin_count) +
           " battle " + std::to_string(battle_mode) + " labels " + std::to_string(show_scores) +
           std::to_string(show_names);
}

std::string scene_seen()
{
    std::string s = "scene battle " + std::to_string(battle_mode) + " walls " + std::to_string(wall_count);
    for (int i = 0; i < wall_count; i++)
        s += " " + num(walls[i].x1) + "," + num(walls[i].y2) + "," + std::to_string(walls[i].flags);
    s += " coins";
    // Inactive slots are left out here and among the cards, so old values in them may differ
    // between the live run and the replay.
    for (int i = 0; i < coin_count; i++)
        if (coins[i].flags & coin_flag::active)
            s += " " + std::to_string(coins[i].ord) + "@" + num(coins[i].x) + "," + num(coins[i].y);
    s += " cards";
    for (int p = 0; p < MAX_CARD; p++) {
        // Cards are listed by their position in card_order, not by slot, so a replay that restores
        // the right cards in the wrong order fails too.
        const int c = card_order[p];
        if (cards[c].flags & card_flag::active)
            s += " " + std::to_string(c) + "@" + num(cards[c].x) + "," + num(cards[c].y);
    }
    return s;
}

std::string marks_seen(int tid, const floor_marks& m)
{
    // Fields that do not apply are left out of the text: the corners without a piece, the dab
    // colour without dabs, the label without has_label. What they hold in such marks is not
    // compared.
    std::string s = "marks " + std::to_string(tid) + " piece " + std::to_string(static_cast<int>(m.piece));
    if (m.piece == piece_kind::line || m.piece == piece_kind::point)
        s += " size " + num(m.piece_size); // a polygon has none
    if (m.piece != piece_kind::none) {
        for (int i = 0; i < m.corner_count; i++)
            s += " " + num(m.corners[i].at.x) + "," + num(m.corners[i].at.y) + ":" + rgb_text(m.corners[i].color);
    }
    s += " dabs " + std::to_string(m.dab_total);
    if (m.dab_total > 0)
        s += " in " + rgb_text(m.dab_color);
    for (int i = 0; i < m.dab_total; i++)
        s += " " + num(m.dabs[i].x) + "," + num(m.dabs[i].y) + "," + num(m.dabs[i].size);
    if (m.has_label)
        s += " label " + std::string(m.label) + " at " + num(m.label_at.x) + "," + num(m.label_at.y) + " in " +
             rgb_text(m.label_color);
    return s;
}

// The same table serves the live run and the replay. The scene and turtle hooks read the world's
// globals at the moment of the call, so their lines also prove that the world was already right
// when the hook ran, not just at the end of the frame.
const draw_ops table = {
    .marks = [](int tid, const floor_marks& m) { lines.push_back(marks_seen(tid, m)); },
    .scene = [] { lines.push_back(scene_seen()); },
    .bullet = [](double x, double y) { lines.push_back("bullet " + num(x) + "," + num(y)); },
    .bullet_stop = [](double x, double y) { lines.push_back("stop " + num(x) + "," + num(y)); },
    .turtle =
        [](int tid, sight_targets sight) {
            lines.push_back("turtle " + turtle_seen(tid) + " eye " + place(sight.eye) + " radar " +
                            place(sight.radar));
        },
    .explosion = [](int tid) { lines.push_back("explosion " + place(tid)); },
    .turtle_end = [](int tid) { lines.push_back("end " + std::to_string(tid)); },
    .blast = [](double x, double y, double a) { lines.push_back("blast " + num(x) + "," + num(y) + " " + num(a)); },
    .overlays = [] { lines.push_back("overlays"); },
};

std::string documents()
{
    return std::string(turtles_json().data()) + "\n" + std::string(walls_json().data()) + "\n" +
           std::string(coins_json().data());
}

class replay_test : public world_test {
protected:
    // Entry n of both vectors belongs to the same frame; live_frame appends to them together, and
    // the replay loop indexes both with one counter.
    std::vector<std::vector<std::string>> live_frames;
    std::vector<std::string> live_documents;

    // One live frame, as the display runs it: the floor view, then the field
    // step with the recording hooks, then the frame's end.
    void live_frame()
    {
        // The tick moves on before anything is drawn, so each turtle line carries the new frame's
        // number.
        tick++;
        lines.clear();
        // Reads and resets the floor's state in one step: a 0 left by a command that changed the
        // floor gives one repaint, and the next frame finds 1 again.
        const bool repaint = floor_valid.exchange(1) == 0;
        field_recording_floor_view(repaint, background, battle_mode);
        lines.push_back("view " + std::to_string(repaint) + " " + rgb_text(background) + " " + std::to_string(battle_mode));
        world_frame(field_recording_ops(table));
        field_recording_frame_end();
        release_paced_clients();
        // Both copies are taken after the whole frame has run, the point at which the replay loop
        // compares the documents as well.
        live_frames.push_back(lines);
        live_documents.push_back(documents());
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
    // The process id keeps test processes that run side by side from writing the same file.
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
        // Client 1 changes its ways over time. Up to frame 19 it turns and moves in turn, frame 20
        // sends P U, and from 21 on it sends L P with a second command: P D in frame 21, F 4 in
        // frame 22, and so on.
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
        // The order of the two shots matters. The one in frame 1 removes turtle 4 at x = 40, which
        // clears the way for the one in frame 25 to reach the wall at x = 100.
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
    // Starting from an empty world proves that what the replay shows comes from the file and not
    // from what the live run left behind.
    world_clear();
    size_t n = 0;
    for (const recorded_frame* f = reader.next(); f; f = reader.next(), n++) {
        // Guards the index into live_frames should the reader return more frames than were
        // recorded; too few are caught by the count after the loop.
        ASSERT_LT(n, live_frames.size());
        lines.clear();
        // The view line is rebuilt from the record itself and must keep the exact format that
        // live_frame uses.
        lines.push_back("view " + std::to_string(f->repaint) + " " + rgb_text(f->modes.floor_color) + " " +
                        std::to_string(f->modes.floor_battle));
        // The world has to be restored first because the hooks read it. Marks come before the
        // scene so that the lines fall in the live order.
        replay_world(*f);
        replay_marks(*f, table);
        replay_scene(*f, table);
        // Checked before the loop below, which indexes both vectors with the same i.
        ASSERT_EQ(lines.size(), live_frames[n].size()) << "frame " << n;
        for (size_t i = 0; i < lines.size(); i++)
            ASSERT_EQ(lines[i], live_frames[n][i]) << "frame " << n;
        ASSERT_EQ(documents(), live_documents[n]) << "frame " << n;
    }
    EXPECT_EQ(n, live_frames.size());
    EXPECT_FALSE(reader.cut_off());

    // The story held what it is meant to show.
    auto seen = [this](const std::string& what, const std::string& unless = "\x01") {
        // Searches the live log only, for one line that holds the first text and lacks the second.
        // The default for the second is a control character that the lines do not contain, so it
        // rules nothing out.
        for (const auto& frame : live_frames)
            for (const std::string& line : frame)
                if (line.find(what) != std::string::npos && line.find(unless) == std::string::npos)
                    return true;
        return false;
    };
    // These are prefixes or fragments: a red of 0.2 prints with 17 digits as 0.20000000000000001,
    // which "view 1 0.2" still matches.
    for (const char* what : {"label hi", "piece 3", "piece 2", "explosion", "blast", "bullet", "stop", "view 1 0.2",
                             "cards 1@", "coins 0@", "name alice", "ttl 49"})
        EXPECT_TRUE(seen(what)) << what;
    EXPECT_TRUE(seen("turtle 2 ", "radar -")) << "a radar line";
    EXPECT_TRUE(seen("marks 1", "dabs 0 ")) << "a curve piece";
    std::remove(path.c_str());
}

} // namespace
