// The world lock: the one mutex that serialises every change of the world
// tables (turtle server receive pass, display frame, operator handlers, JSON
// documents). It is never nested.
//
// A plain mutex lets the thread that releases it take it again before a
// waiter wakes, and the turtle server takes it pass after pass. So a frame
// asks for it through frame_guard, which says that a frame is waiting, and
// the turtle server calls let_waiting_frames_in() before each stretch: the
// frame gets the lock at the server's next stretch at the latest.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

extern std::mutex world_lock;

// Counts the stretches that may have changed the world: every world_guard
// and every world_clear, as the stretch begins. Something derived from the
// world stays true while the count is unchanged. Written under the world
// lock; read without it, it tells whether something derived earlier is
// still true without waiting for the lock.
extern std::atomic<uint64_t> world_changes;

// The lock for a stretch that may change the world.
class world_guard {
public:
    explicit world_guard(std::mutex& m) : held(m) { world_changes++; }

private:
    std::lock_guard<std::mutex> held;
};

// The lock for a stretch that only reads the world and so leaves the count alone.
using world_read_guard = std::lock_guard<std::mutex>;

// The lock for a frame's stretch (the display, a timer without a window):
// announced while it waits, so that the turtle server lets it in first.
class frame_guard {
public:
    explicit frame_guard(std::mutex& m);
    ~frame_guard();
    frame_guard(const frame_guard&) = delete;
    frame_guard& operator=(const frame_guard&) = delete;

private:
    std::mutex& held;
};

// Returns once no frame waits for the world lock (or after a short while, if
// the frame that waits is not running). Called without the lock by a thread
// that takes it over and over, before each time it takes it.
void let_waiting_frames_in();
