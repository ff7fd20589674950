#include "core/world_lock.h"

#include <chrono>
#include <condition_variable>

std::mutex world_lock;
std::atomic<uint64_t> world_changes;

namespace {
// A frame slower than this to take the lock once it is free is not running
// (the machine is busy): the turtle server goes on rather than wait with it.
constexpr auto FRAME_PATIENCE = std::chrono::milliseconds(2);

std::mutex waiting_lock; // guards frames_waiting, never held with the world lock
std::condition_variable frame_got_in;
int frames_waiting = 0;
} // namespace

frame_guard::frame_guard(std::mutex& m) : held(m)
{
    {
        std::lock_guard<std::mutex> hold(waiting_lock);
        frames_waiting++;
    }
    held.lock();
    {
        std::lock_guard<std::mutex> hold(waiting_lock);
        frames_waiting--;
    }
    frame_got_in.notify_all();
    world_changes++;
}

frame_guard::~frame_guard()
{
    held.unlock();
}

void let_waiting_frames_in()
{
    std::unique_lock<std::mutex> hold(waiting_lock);
    frame_got_in.wait_for(hold, FRAME_PATIENCE, [] { return frames_waiting == 0; });
}
