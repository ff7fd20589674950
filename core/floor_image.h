// The latest floor picture, as the window's floor_texture holds it, for
// readers that are not the display (the web viewer's /floor). The display
// publishes the texels right after it has changed the floor texture; readers
// copy them out. The version counts the pictures that differ from the one
// before, so it changes exactly when the pixels do: a frame that redrew the
// floor the same (a repaint of an empty floor) leaves it alone. No GL here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

constexpr int FLOOR_IMAGE_SIZE = 512;
constexpr std::size_t FLOOR_IMAGE_BYTES = std::size_t(FLOOR_IMAGE_SIZE) * FLOOR_IMAGE_SIZE * 3;
// A read-back costs the frame about half a millisecond on a software
// renderer; browsers poll every 200 ms. So while the floor changes every
// frame, it is read back at most this often.
constexpr std::chrono::milliseconds FLOOR_READBACK_INTERVAL{40};

// Told after every frame whether the frame changed the floor: true when the
// floor is to be read back and published now. A change waits at most
// FLOOR_READBACK_INTERVAL after the last read-back, and the last change is
// always read back, by a later frame if need be. The display thread only.
bool floor_readback_due(bool changed, std::chrono::steady_clock::time_point now);

// The floor's RGB texels, FLOOR_IMAGE_BYTES, rows bottom first as GL reads
// them. Any thread; it waits only for a reader's copy.
void floor_image_publish(const uint8_t* rgb_bottom_up);

// The version of the latest picture; 0 while none has been published.
uint64_t floor_image_version();

// Copies the latest picture (FLOOR_IMAGE_BYTES) into `out`; its version.
uint64_t floor_image_copy(uint8_t* out);
