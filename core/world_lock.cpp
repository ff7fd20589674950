#include "core/world_lock.h"

std::mutex world_lock;
uint64_t world_changes;

namespace {
std::atomic<int> frames_waiting{0};
} // namespace

frame_guard::frame_guard(std::mutex& m) : held(m)
{
    frames_waiting.fetch_add(1, std::memory_order_acq_rel);
    held.lock();
    frames_waiting.fetch_sub(1, std::memory_order_acq_rel);
    frames_waiting.notify_all();
    world_changes++;
}

frame_guard::~frame_guard()
{
    held.unlock();
}

void let_waiting_frames_in()
{
    // Sleeps rather than spins: the frame needs the processor to get on.
    for (int waiting; (waiting = frames_waiting.load(std::memory_order_acquire)) > 0;)
        frames_waiting.wait(waiting, std::memory_order_acquire);
}
