// The replay player (see replay_player.h).
#include "record/replay_player.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/world_lock.h"
#include "record/recording_reader.h"
#include "web/published_field.h"

namespace {

using replay_clock = std::chrono::steady_clock;

// The most records one displayed frame takes in, so that a slow display
// catches up over several frames rather than stalling in one.
constexpr int MAX_BATCH = 256;
// The longest a record holds the replay: a time that a damaged or crafted
// record gives cannot keep the replay on one frame.
constexpr int64_t MAX_FRAME_DELAY_US = 1000000;

struct player {
    recording_reader reader;
    std::string path;
    uint32_t frames = 0;
    int64_t length_us = 0;       // the last frame's place on the replay's clock
    uint32_t shown = 0;
    int64_t shown_at_us = 0;     // the place of the frame shown
    bool ended_early = false;    // the file changed or ended before its last counted frame
    int64_t position_us = 0;     // how far into the recording the replay is
    replay_clock::time_point last_wall; // of the frame before; none before the first
    bool clock_started = false;
    bool paused = false;
    uint32_t steps = 0;          // single steps asked for, not yet shown (keys may come faster than frames)
    bool force_repaint = true;
    bool fresh = false;          // the view took in a new record
    double speed = 1;
};

std::unique_ptr<player> playing; // the recording that plays; null on the live field

// How long after the record recorded at `before_us` the one at `time_us`
// comes on the replay's clock: never back, and at most MAX_FRAME_DELAY_US.
int64_t delay_between(uint64_t before_us, uint64_t time_us)
{
    return time_us <= before_us ? 0 : static_cast<int64_t>(std::min<uint64_t>(time_us - before_us, MAX_FRAME_DELAY_US));
}

// The place on the replay's clock of a record that follows the one shown.
int64_t place_of_next(uint64_t time_us)
{
    return playing->shown == 0 ? 0 : playing->shown_at_us + delay_between(playing->reader.current().time_us, time_us);
}

bool due(uint64_t time_us)
{
    return place_of_next(time_us) <= playing->position_us;
}

// The recording ends at the frame shown, before the frames it was counted
// with at open: its file shrank, changed or lost a record meanwhile.
void end_early()
{
    log_line("replay: %s %s while it played; the replay ends at frame %u of %u, the last whole one\n",
             playing->path.c_str(), playing->reader.changed() ? "changed" : "ended early", playing->shown,
             playing->frames);
    playing->frames = playing->shown;
    playing->ended_early = true;
}

// Whether a record follows the one shown, and what it is like. Only the
// frames counted at open are read: a record after them is damaged (it was
// not whole when the file was opened, or it does not decode).
bool peek_next(uint64_t& time_us, bool& repaint)
{
    if (playing->shown >= playing->frames)
        return false;
    if (playing->reader.peek(time_us, repaint))
        return true;
    end_early();
    return false;
}

// Takes in the next record; it becomes the one shown. Null when the record
// cannot be read after all: the recording ends at the frame shown, which the
// reader still holds whole.
const recorded_frame* take_next()
{
    const uint64_t before_us = playing->reader.current().time_us;
    const recorded_frame* f = playing->reader.next();
    if (!f) {
        end_early();
        return nullptr;
    }
    playing->shown_at_us = playing->shown == 0 ? 0 : playing->shown_at_us + delay_between(before_us, f->time_us);
    playing->shown++;
    if (f->dropped_before > 0)
        log_line("replay: %u frames are missing before tick %u (the recording lost them)\n", f->dropped_before,
                 f->scene.tick);
    return f;
}

// Moves the replay's clock on to now and takes in the record that fell due,
// if any; the floor pass of the frame shown.
scene_floor replay_clock_step()
{
    const auto now = replay_clock::now();
    // The recording starts with the first frame shown, not while the window
    // or the offscreen buffer is still being made.
    if (!playing->clock_started) {
        playing->last_wall = now;
        playing->clock_started = true;
    }
    if (!playing->paused) {
        const auto wall_us = std::chrono::duration_cast<std::chrono::microseconds>(now - playing->last_wall).count();
        playing->position_us += static_cast<int64_t>(static_cast<double>(wall_us) * playing->speed);
    }
    playing->last_wall = now;
    uint64_t next_us = 0;
    bool repaint = false;
    const recorded_frame* taken = nullptr;
    const bool stepping = playing->steps > 0;
    if (peek_next(next_us, repaint) && (stepping || (!playing->paused && due(next_us))))
        taken = take_next();
    // At the end of the recording the steps still asked for are void.
    if (stepping)
        playing->steps = taken ? playing->steps - 1 : 0;
    playing->fresh = taken != nullptr;
    if (taken) {
        if (stepping)
            playing->position_us = playing->shown_at_us;
        repaint = taken->scene.floor.repaint;
    }
    scene_floor floor = playing->reader.current().scene.floor;
    floor.repaint = repaint || playing->force_repaint;
    playing->force_repaint = false;
    return floor;
}

// The marks of a record just taken, after those of the records before it.
void marks_into(const frame_scene& from, frame_scene& scene)
{
    for (const owned_marks& m : from.marks)
        scene_add_mark(scene, m);
}

} // namespace

void replay_step(frame_scene& scene)
{
    scene.marks.clear();
    scene.erased_count = 0;
    const scene_floor floor = replay_clock_step();
    if (playing->fresh) {
        // A record that erases drawings is the first of its batch: its
        // erases go before every mark of the batch (peek_next).
        const frame_scene& taken = playing->reader.current().scene;
        for (int i = 0; i < taken.erased_count; i++)
            scene_add_erase(scene, taken.erased[i]);
        marks_into(taken, scene);
        uint64_t next_us = 0;
        bool repaint = false;
        // A single step pauses: it shows its one record. The batch ends where
        // the next record's marks might not fit, and before a record that
        // repaints or erases.
        for (int n = 1; !playing->paused && n < MAX_BATCH &&
                        scene.marks.size() <= MAX_SCENE_MARKS - MAX_FRAME_MARKS && peek_next(next_us, repaint) &&
                        !repaint && due(next_us);
             n++) {
            const recorded_frame* more = take_next();
            if (!more)
                break;
            marks_into(more->scene, scene);
        }
    }
    const frame_scene& shown = playing->reader.current().scene;
    scene_copy_state(shown, scene);
    scene.floor = floor;
    // The program's clock shows the frame's tick: a capture is named after it.
    tick.store(shown.tick, std::memory_order_relaxed);
    field_publish(scene);
}

bool replay_open(const char* path, std::string& error)
{
    auto opened = std::make_unique<player>();
    if (!opened->reader.open(path, error))
        return false;
    opened->path = path;
    uint64_t before_us = 0;
    for (const recorded_frame* f = opened->reader.next(); f; f = opened->reader.next()) {
        if (opened->frames > 0)
            opened->length_us += delay_between(before_us, f->time_us);
        before_us = f->time_us;
        opened->frames++;
    }
    if (opened->reader.cut_off())
        log_line("replay: %s ends in a frame cut off or damaged; it plays up to its last whole frame, %u\n", path,
                 opened->frames);
    opened->reader.rewind();
    world_guard guard(world_lock);
    playing = std::move(opened);
    replay_position_source = replay_where;
    return true;
}

bool replaying()
{
    return playing != nullptr;
}

void replay_close()
{
    world_guard guard(world_lock);
    replay_position_source = nullptr;
    playing.reset();
}

void replay_toggle_pause()
{
    world_guard guard(world_lock);
    playing->paused = !playing->paused;
}

void replay_faster()
{
    world_guard guard(world_lock);
    playing->speed = playing->speed * 2 > REPLAY_MAX_SPEED ? REPLAY_MAX_SPEED : playing->speed * 2;
}

void replay_slower()
{
    world_guard guard(world_lock);
    playing->speed = playing->speed / 2 < REPLAY_MIN_SPEED ? REPLAY_MIN_SPEED : playing->speed / 2;
}

void replay_single_step()
{
    world_guard guard(world_lock);
    playing->paused = true;
    playing->steps++;
}

void replay_restart()
{
    world_guard guard(world_lock);
    // A file that changed cannot be read again: its last whole frame stays.
    if (playing->ended_early)
        return;
    playing->reader.rewind();
    playing->shown = 0;
    playing->shown_at_us = 0;
    playing->position_us = 0;
    playing->force_repaint = true;
    // A paused replay shows its first frame and waits there.
    playing->steps = playing->paused ? 1 : 0;
}

replay_position replay_where()
{
    const recorded_frame& f = playing->reader.current();
    return {playing->shown,
            playing->frames,
            f.scene.tick,
            static_cast<double>(playing->shown_at_us) / 1e6,
            static_cast<double>(playing->length_us) / 1e6,
            playing->paused,
            playing->speed,
            playing->shown >= playing->frames};
}
