// The replay player (see replay_player.h).
#include "record/replay_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/world_lock.h"
#include "record/recording_reader.h"
#include "web/published_field.h"

namespace {

// The most records one displayed frame takes in, so that a slow display
// catches up over several frames rather than stalling in one.
constexpr int MAX_BATCH = 256;

replay_clock::time_point (*clock_now)() = replay_clock::now;

struct player {
    recording_reader reader;
    std::string path;
    std::string name;            // the file's, without its folder: what the time line calls it
    uint32_t frames = 0;
    uint32_t shown = 0;          // records taken in; the last of them is shown
    double position = 0;         // frames played since the first: record k (from 0) is due at k
    replay_clock::time_point last_wall; // of the frame before; none before the first
    bool clock_started = false;
    bool paused = false;
    uint32_t target = 0;         // a frame to reach, paused or not (steps, jumps); 0 for none
    bool stepping = false;       // the target is a step's: one frame shown at a time
    bool force_repaint = true;
    bool fresh = false;          // the view took in a new record
    bool ended_early = false;    // the file changed or ended before its last counted frame
    double speed = 1;
};

std::unique_ptr<player> playing; // the recording that plays; null on the live field

// Whether the next record is to be taken in now.
bool wanted()
{
    return playing->target > playing->shown || (!playing->paused && playing->shown <= playing->position);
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
    const recorded_frame* f = playing->reader.next();
    if (!f) {
        end_early();
        return nullptr;
    }
    playing->shown++;
    // A frame reached by a step or a jump is where playing goes on from.
    if (playing->target != 0 && playing->shown >= playing->target) {
        playing->target = 0;
        playing->stepping = false;
        playing->position = playing->shown - 1;
    }
    if (f->dropped_before > 0)
        log_line("replay: %u frames are missing before tick %u (the recording lost them)\n", f->dropped_before,
                 f->scene.tick);
    return f;
}

// Back to before the first frame, which the next displayed frame repaints;
// false for a file that changed, which cannot be read again.
bool rewind()
{
    if (playing->ended_early)
        return false;
    playing->reader.rewind();
    playing->shown = 0;
    playing->position = 0;
    playing->force_repaint = true;
    return true;
}

// Moves the replay's clock on to now and takes in the record that fell due,
// if any; the floor pass of the frame shown.
scene_floor replay_clock_step()
{
    const auto now = clock_now();
    // The recording starts with the first frame shown, not while the window
    // or the offscreen buffer is still being made.
    if (!playing->clock_started) {
        playing->last_wall = now;
        playing->clock_started = true;
    }
    if (!playing->paused) {
        const std::chrono::duration<double> wall = now - playing->last_wall;
        playing->position += wall.count() * REPLAY_RATE * playing->speed;
    }
    playing->last_wall = now;
    uint64_t next_us = 0;
    bool next_repaints = false; // or erases; it matters only once it is taken
    const recorded_frame* taken = nullptr;
    if (peek_next(next_us, next_repaints) && wanted())
        taken = take_next();
    // At the end of the recording a frame still asked for is void.
    if (!taken && playing->shown >= playing->frames) {
        playing->target = 0;
        playing->stepping = false;
    }
    playing->fresh = taken != nullptr;
    scene_floor floor = playing->reader.current().scene.floor;
    floor.repaint = (taken && taken->scene.floor.repaint) || playing->force_repaint;
    playing->force_repaint = false;
    return floor;
}

// The marks of a record just taken, after those of the records before it.
void marks_into(const frame_scene& from, frame_scene& scene)
{
    for (const owned_marks& m : from.marks)
        scene_add_mark(scene, m);
}

void replay_control_from_browser(replay_action action, double value)
{
    switch (action) {
    case replay_action::play:
        replay_play();
        break;
    case replay_action::pause:
        replay_pause();
        break;
    case replay_action::step:
        replay_single_step();
        break;
    case replay_action::restart:
        replay_restart();
        break;
    case replay_action::seek:
        // Past the last frame is the last frame; a URL may give any number.
        replay_seek(static_cast<uint32_t>(std::min(value, static_cast<double>(UINT32_MAX))));
        break;
    case replay_action::speed:
        replay_set_speed(value);
        break;
    }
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
        // A single step shows its one record. The batch ends where the next
        // record's marks might not fit, and before a record that repaints or
        // erases.
        for (int n = 1; !playing->stepping && n < MAX_BATCH && scene.marks.size() <= MAX_SCENE_MARKS - MAX_FRAME_MARKS &&
                        peek_next(next_us, repaint) && !repaint && wanted();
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

bool replay_open(const char* path, std::string& error, double speed, bool paused)
{
    auto opened = std::make_unique<player>();
    if (!opened->reader.open(path, error))
        return false;
    while (opened->reader.next())
        opened->frames++;
    if (opened->reader.cut_off())
        log_line("replay: %s ends in a frame cut off or damaged; it plays up to its last whole frame, %u\n", path,
                 opened->frames);
    opened->reader.rewind();
    opened->path = path;
    opened->name = opened->path.substr(opened->path.rfind('/') + 1);
    opened->speed = std::clamp(speed, REPLAY_MIN_SPEED, REPLAY_MAX_SPEED);
    opened->paused = paused;
    opened->target = paused ? 1 : 0;
    world_guard guard(world_lock);
    playing = std::move(opened);
    replay_position_source = replay_where;
    replay_control_sink = replay_control_from_browser;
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
    replay_control_sink = nullptr;
    playing.reset();
}

void replay_use_clock(replay_clock::time_point (*now)())
{
    clock_now = now ? now : replay_clock::now;
}

void replay_toggle_pause()
{
    world_guard guard(world_lock);
    playing->paused = !playing->paused;
}

void replay_play()
{
    world_guard guard(world_lock);
    playing->paused = false;
}

void replay_pause()
{
    world_guard guard(world_lock);
    playing->paused = true;
}

void replay_set_speed(double speed)
{
    world_guard guard(world_lock);
    playing->speed = std::clamp(speed, REPLAY_MIN_SPEED, REPLAY_MAX_SPEED);
}

void replay_faster()
{
    world_guard guard(world_lock);
    playing->speed = std::min(playing->speed * 2, REPLAY_MAX_SPEED);
}

void replay_slower()
{
    world_guard guard(world_lock);
    playing->speed = std::max(playing->speed / 2, REPLAY_MIN_SPEED);
}

void replay_single_step()
{
    world_guard guard(world_lock);
    playing->paused = true;
    playing->target = std::max(playing->target, playing->shown) + 1;
    playing->stepping = true;
}

void replay_restart()
{
    world_guard guard(world_lock);
    // A file that changed cannot be read again: its last whole frame stays.
    if (!rewind())
        return;
    // A paused replay shows its first frame and waits there.
    playing->target = playing->paused ? 1 : 0;
    playing->stepping = false;
}

void replay_seek(uint32_t frame)
{
    world_guard guard(world_lock);
    frame = std::clamp<uint32_t>(frame, 1, std::max<uint32_t>(playing->frames, 1));
    if (frame <= playing->shown && !rewind())
        return;
    playing->target = frame;
    playing->stepping = false;
    playing->position = frame - 1;
}

replay_position replay_where()
{
    const recorded_frame& f = playing->reader.current();
    return {playing->shown,
            playing->frames,
            f.scene.tick,
            playing->shown ? (playing->shown - 1) / REPLAY_RATE : 0.0,
            playing->frames ? (playing->frames - 1) / REPLAY_RATE : 0.0,
            playing->paused,
            playing->speed,
            playing->shown >= playing->frames,
            playing->name.c_str()};
}

void replay_line(char* out, size_t size)
{
    const replay_position at = replay_where();
    auto clock = [](double seconds, char* text, size_t n) {
        const long tenths = std::lround(seconds * 10);
        std::snprintf(text, n, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    };
    char now[32], all[32];
    clock(at.seconds, now, sizeof now);
    clock(at.duration, all, sizeof all);
    std::snprintf(out, size, "replay %s / %s x%g %s, frame %u of %u", now, all, at.speed,
                  at.ended ? "end" : at.paused ? "paused" : "playing", at.frame, at.frames);
}

const char* replay_name()
{
    return playing ? playing->name.c_str() : "";
}
