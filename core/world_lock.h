// The world lock: the one mutex that serialises every change of the world
// tables (turtle server receive pass, display frame, operator handlers, JSON
// documents). It is never nested.
//
// The frame takes it as everyone does. The turtle server holds it for one
// client's turn at a time (a bounded share of its commands) and makes its
// system calls without it, so a frame that waits gets in between two turns:
// with nine clients pipelining queries against one CPU the frames and the
// tick keep their full rate.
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
