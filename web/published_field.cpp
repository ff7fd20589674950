// The published field (see published_field.h).
#include "web/published_field.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex published_lock;
frame_scene published; // under published_lock
std::atomic<uint64_t> published_count{0}; // written under published_lock

} // namespace

void field_publish(const frame_scene& scene)
{
    std::lock_guard<std::mutex> held(published_lock);
    scene_copy_state(scene, published);
    published_count.fetch_add(1, std::memory_order_release);
}

uint64_t field_publications()
{
    return published_count.load(std::memory_order_acquire);
}

published_read::published_read()
{
    published_lock.lock();
}

published_read::~published_read()
{
    published_lock.unlock();
}

const frame_scene& published_read::field() const
{
    return published;
}

uint64_t published_read::publications() const
{
    return field_publications();
}
