// The latest floor pictures, as the display's floor textures hold them, for
// readers that are not the display (the web viewer's /floor): the floor at
// one pixel a field unit, and, while browsers ask for it, the fine floor at
// FINE_FLOOR_SCALE pixels a unit, drawn from the same marks so that trails
// stay sharp when a spectator comes close. The display publishes the texels
// right after it has changed a floor texture; readers copy them out. A
// picture's version counts the pictures that differ from the one before, so
// it changes exactly when the pixels do: a frame that redrew the floor the
// same (a repaint of an empty floor) leaves it alone. No GL here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

constexpr int FLOOR_IMAGE_SIZE = 512;
constexpr std::size_t FLOOR_IMAGE_BYTES = std::size_t(FLOOR_IMAGE_SIZE) * FLOOR_IMAGE_SIZE * 3;
constexpr int FINE_FLOOR_SCALE = 4;
// A read-back costs the frame about half a millisecond on a software
// renderer; browsers poll every 200 ms. So while the floor changes every
// frame, it is read back at most this often; the fine floor, sixteen times
// the pixels, less often.
constexpr std::chrono::milliseconds FLOOR_READBACK_INTERVAL{40};
constexpr std::chrono::milliseconds FINE_FLOOR_READBACK_INTERVAL{200};
// The fine floor is drawn while a browser has asked for it this recently.
constexpr std::chrono::seconds FINE_FLOOR_PATIENCE{10};

// The picture's side in pixels and its bytes (RGB) at `scale` (1 or
// FINE_FLOOR_SCALE).
constexpr int floor_image_size(int scale)
{
    return FLOOR_IMAGE_SIZE * scale;
}
constexpr std::size_t floor_image_bytes(int scale)
{
    const std::size_t side = static_cast<std::size_t>(floor_image_size(scale));
    return side * side * 3;
}

// Told after every frame whether the frame changed the floor at `scale`:
// true when it is to be read back and published now. A change waits at most
// the interval after the last read-back, and the last change is always read
// back, by a later frame if need be. The display thread only.
bool floor_readback_due(bool changed, std::chrono::steady_clock::time_point now, int scale = 1);

// The floor's RGB texels at `scale`, floor_image_bytes(scale), rows bottom
// first as GL reads them. Any thread; it waits only for a reader's copy.
void floor_image_publish(const uint8_t* rgb_bottom_up, int scale = 1);

// The version of the latest picture at `scale`; 0 while none has been published.
uint64_t floor_image_version(int scale = 1);

// Copies the latest picture at `scale` (floor_image_bytes(scale)) into `out`; its version.
uint64_t floor_image_copy(uint8_t* out, int scale = 1);

// A browser asks for the fine floor now (any thread); whether one has within
// FINE_FLOOR_PATIENCE of `now` (the display's question before each frame).
void fine_floor_asked(std::chrono::steady_clock::time_point now);
bool fine_floor_wanted(std::chrono::steady_clock::time_point now);
