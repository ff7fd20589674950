// The published floor picture (see floor_image.h): one buffer in static
// storage behind a lock of its own, never the world lock, so the display
// and the web threads wait for each other only for one copy of the pixels;
// and the pace of the display's read-backs.
#include "core/floor_image.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

std::mutex picture_lock;
std::array<uint8_t, FLOOR_IMAGE_BYTES> picture; // under picture_lock
std::atomic<uint64_t> version{0};                // written under picture_lock

// The display thread's.
bool readback_pending = false;
std::chrono::steady_clock::time_point last_readback;

} // namespace

bool floor_readback_due(bool changed, std::chrono::steady_clock::time_point now)
{
    readback_pending |= changed;
    if (!readback_pending || now - last_readback < FLOOR_READBACK_INTERVAL)
        return false;
    readback_pending = false;
    last_readback = now;
    return true;
}

void floor_image_publish(const uint8_t* rgb_bottom_up)
{
    std::lock_guard<std::mutex> held(picture_lock);
    if (version.load() != 0 && std::memcmp(picture.data(), rgb_bottom_up, FLOOR_IMAGE_BYTES) == 0)
        return;
    std::memcpy(picture.data(), rgb_bottom_up, FLOOR_IMAGE_BYTES);
    version.fetch_add(1);
}

uint64_t floor_image_version()
{
    return version.load();
}

uint64_t floor_image_copy(uint8_t* out)
{
    std::lock_guard<std::mutex> held(picture_lock);
    std::memcpy(out, picture.data(), FLOOR_IMAGE_BYTES);
    return version.load();
}
