// The published floor pictures (see floor_image.h): for each scale one buffer
// behind a lock of its own, never the world lock, so the display and the web
// threads wait for each other only for one copy of the pixels; and the pace
// of the display's read-backs.
#include "core/floor_image.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using floor_clock = std::chrono::steady_clock;

struct picture_store {
    std::mutex lock;
    std::vector<uint8_t> pixels;       // under lock; sized on the first publish
    std::atomic<uint64_t> version{0};  // written under lock
    // The display thread's.
    bool readback_pending = false;
    floor_clock::time_point last_readback;
};

picture_store floor_store, fine_store;

picture_store& store(int scale)
{
    return scale == FINE_FLOOR_SCALE ? fine_store : floor_store;
}

std::atomic<floor_clock::rep> fine_asked_at{0}; // floor_clock ticks; 0: never

} // namespace

bool floor_readback_due(bool changed, floor_clock::time_point now, int scale)
{
    picture_store& s = store(scale);
    const floor_clock::duration interval = scale == 1 ? floor_clock::duration(FLOOR_READBACK_INTERVAL)
                                                      : floor_clock::duration(FINE_FLOOR_READBACK_INTERVAL);
    s.readback_pending |= changed;
    if (!s.readback_pending || now - s.last_readback < interval)
        return false;
    s.readback_pending = false;
    s.last_readback = now;
    return true;
}

void floor_image_publish(const uint8_t* rgb_bottom_up, int scale)
{
    picture_store& s = store(scale);
    const std::size_t bytes = floor_image_bytes(scale);
    std::lock_guard<std::mutex> held(s.lock);
    if (s.version.load() != 0 && std::memcmp(s.pixels.data(), rgb_bottom_up, bytes) == 0)
        return;
    s.pixels.assign(rgb_bottom_up, rgb_bottom_up + bytes);
    s.version.fetch_add(1);
}

uint64_t floor_image_version(int scale)
{
    return store(scale).version.load();
}

uint64_t floor_image_copy(uint8_t* out, int scale)
{
    picture_store& s = store(scale);
    std::lock_guard<std::mutex> held(s.lock);
    if (!s.pixels.empty())
        std::memcpy(out, s.pixels.data(), s.pixels.size());
    return s.version.load();
}

void fine_floor_asked(floor_clock::time_point now)
{
    fine_asked_at.store(now.time_since_epoch().count());
}

bool fine_floor_wanted(floor_clock::time_point now)
{
    const floor_clock::rep asked = fine_asked_at.load();
    return asked != 0 && now - floor_clock::time_point(floor_clock::duration(asked)) < FINE_FLOOR_PATIENCE;
}
