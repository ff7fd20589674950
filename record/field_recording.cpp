// Recording the live field (see field_recording.h).
#include "record/field_recording.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/settings.h"
#include "core/world_lock.h"
#include "record/frame_recorder.h"

namespace {

std::unique_ptr<frame_recorder> recorder;
std::chrono::steady_clock::time_point started;
uint64_t frames_ended = 0; // since the recording started
draw_ops display_ops{};
draw_ops noting_ops{};
bool marks_overflow_told = false;  // said once per run

recorded_frame& frame()
{
    return recorder->frame();
}

recorded_draw* next_draw(draw_op op)
{
    recorded_frame& f = frame();
    if (f.draw_count >= MAX_FRAME_DRAWS)
        return nullptr;
    recorded_draw& d = f.draws[f.draw_count++];
    std::memset(&d, 0, sizeof d);
    d.op = op;
    return &d;
}

void note_point(draw_op op, double x, double y, double alpha)
{
    if (recorded_draw* d = next_draw(op)) {
        d->x = x;
        d->y = y;
        d->alpha = alpha;
    }
}

void note_tid(draw_op op, int tid)
{
    if (recorded_draw* d = next_draw(op))
        d->tid = tid;
}

point place_of(int32_t tid)
{
    return tid >= 0 && tid < MAX_TURTLE ? point{turtles[tid].x(), turtles[tid].y()} : point{0, 0};
}

void marks(int tid, const floor_marks& added)
{
    recorded_frame& f = frame();
    if (f.mark_count < MAX_FRAME_MARKS) {
        marks_record(tid, added, f.marks[f.mark_count++]);
    } else if (!marks_overflow_told) {
        log_line("record: a frame drew more than %d floor marks; the recording leaves the rest out\n",
                 MAX_FRAME_MARKS);
        marks_overflow_told = true;
    }
    if (display_ops.marks)
        display_ops.marks(tid, added);
}

void scene()
{
    if (display_ops.scene)
        display_ops.scene();
}

void bullet(double bx, double by)
{
    note_point(draw_op::bullet, bx, by, 0);
    if (display_ops.bullet)
        display_ops.bullet(bx, by);
}

void bullet_stop(double x, double y)
{
    note_point(draw_op::bullet_stop, x, y, 0);
    if (display_ops.bullet_stop)
        display_ops.bullet_stop(x, y);
}

void turtle_drawn(int tid, sight_targets sight)
{
    if (recorded_draw* d = next_draw(draw_op::turtle)) {
        const turtle& t = turtles[tid];
        d->tid = tid;
        d->drawn = {t.x(), t.y(), t.head, t.ttl, t.score, t.ncoin, t.team, t.flags,
                    sight.eye, sight.radar, place_of(sight.eye), place_of(sight.radar)};
    }
    if (display_ops.turtle)
        display_ops.turtle(tid, sight);
}

void explosion(int tid)
{
    note_tid(draw_op::explosion, tid);
    if (display_ops.explosion)
        display_ops.explosion(tid);
}

void turtle_end(int tid)
{
    note_tid(draw_op::turtle_end, tid);
    if (display_ops.turtle_end)
        display_ops.turtle_end(tid);
}

void blast(double bx, double by, double alpha)
{
    note_point(draw_op::blast, bx, by, alpha);
    if (display_ops.blast)
        display_ops.blast(bx, by, alpha);
}

void overlays()
{
    if (display_ops.overlays)
        display_ops.overlays();
}

// The tables of the world as a recorded frame's state: turtles, walls, coins,
// cards and modes (not its marks, drawing calls, tick or time).
void capture_world(recorded_frame& f)
{
    f.modes.battle_mode = battle_mode;
    f.modes.walls_solid = walls_solid;
    f.modes.maze_mode = maze_mode;
    f.modes.show_scores = show_scores;
    f.modes.show_names = show_names;
    f.modes.background = background;
    f.turtle_count = turtle_count;
    for (int i = 0; i < MAX_TURTLE; i++) {
        recorded_turtle& r = f.turtles[i];
        std::memset(&r, 0, sizeof r);
        if (i >= turtle_count)
            continue;
        const turtle& t = turtles[i];
        r.flags = t.flags;
        r.events = t.events;
        r.x = t.x();
        r.y = t.y();
        r.head = t.head;
        r.bx = t.bx;
        r.by = t.by;
        r.ttl = t.ttl;
        r.bttf = t.bttf;
        r.score = t.score;
        r.team = t.team;
        r.ncoin = t.ncoin;
        std::memcpy(r.name, t.name, sizeof r.name);
        r.name[sizeof r.name - 1] = '\0';
    }
    f.wall_count = wall_count;
    for (int i = 0; i < MAX_WALL; i++)
        f.walls[i] = i < wall_count ? walls[i] : wall{};
    f.coin_count = coin_count;
    f.coin_bank = coin_bank;
    for (int i = 0; i < MAX_COIN; i++) {
        const coin& c = coins[i];
        const bool on_field = i < coin_count && (c.flags & coin_flag::active);
        f.coins[i] = on_field ? recorded_coin{c.flags, c.x, c.y, c.ord} : recorded_coin{0, 0, 0, -1};
    }
    for (int i = 0; i < MAX_CARD; i++) {
        f.cards[i] = (cards[i].flags & card_flag::active) ? cards[i] : card{};
        f.card_order[i] = card_order[i];
    }
}

// A program ended by Q, "Exit" or a signal still ends its recording cleanly:
// what is queued is written and the last stream finished, within
// EXIT_CLOSE_DEADLINE (the program ends within a second). Without the world lock: the frames may go on meanwhile
// (the closed recorder takes none of them), and whatever holds the lock
// cannot keep the program from ending. Registered before main, so that an
// exit handler of a match, registered later, runs first: it stops its bots
// and ends the recording itself.
void finish_at_exit()
{
    if (recorder)
        recorder->close(EXIT_CLOSE_DEADLINE);
    log_flush();
}

[[maybe_unused]] const bool finish_registered = std::at_quick_exit(finish_at_exit) == 0;

} // namespace

bool field_recording_start(const char* path)
{
    auto opened = std::make_unique<frame_recorder>(settings.lockstep);
    std::string error;
    if (!opened->open(path, error)) {
        log_line("record: cannot record: %s\n", error.c_str());
        return false;
    }
    {
        world_guard guard(world_lock);
        recorder.swap(opened);
        started = std::chrono::steady_clock::now();
        frames_ended = 0;
        noting_ops = {marks, scene, bullet, bullet_stop, turtle_drawn, explosion, turtle_end, blast, overlays};
    }
    // A recording still open ends here, its wait for the disk outside the lock.
    if (opened)
        opened->close();
    return true;
}

void field_recording_floor_view(bool repaint, rgb floor_color, int32_t battle)
{
    if (!recorder)
        return;
    recorded_frame& f = frame();
    if (repaint)
        recorder->repaint();
    f.modes.floor_color = floor_color;
    f.modes.floor_battle = battle;
}

const draw_ops& field_recording_ops(const draw_ops& display)
{
    if (!recorder)
        return display;
    display_ops = display;
    return noting_ops;
}

void field_recording_frame_end()
{
    if (!recorder)
        return;
    recorded_frame& f = frame();
    f.tick = tick.load(std::memory_order_relaxed);
    // A lockstep field's frames are as far apart as the default rate's, so the
    // same match gives the same bytes however fast it ran.
    if (settings.lockstep)
        f.time_us = frames_ended * (1000000 / LOCKSTEP_FRAMES_PER_SECOND);
    else
        f.time_us = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    frames_ended++;
    capture_world(f);
    recorder->frame_end();
}

void field_recording_stop()
{
    std::unique_ptr<frame_recorder> ending;
    {
        world_guard guard(world_lock);
        ending = std::move(recorder);
    }
    if (ending)
        ending->close();
}
