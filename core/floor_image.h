// The latest floor picture, as the window's floor_texture holds it, for
// readers that are not the display (the web viewer's /floor). The display
// publishes the texels right after it has changed the floor texture; readers
// copy them out. The version counts the pictures that differ from the one
// before, so it changes exactly when the pixels do: a frame that redrew the
// floor the same (a repaint of an empty floor) leaves it alone. No GL here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int FLOOR_IMAGE_SIZE = 512;
constexpr std::size_t FLOOR_IMAGE_BYTES = std::size_t(FLOOR_IMAGE_SIZE) * FLOOR_IMAGE_SIZE * 3;

// The floor's RGB texels, FLOOR_IMAGE_BYTES, rows bottom first as GL reads
// them. Any thread; it waits only for a reader's copy.
void floor_image_publish(const uint8_t* rgb_bottom_up);

// The version of the latest picture; 0 while none has been published.
uint64_t floor_image_version();

// Copies the latest picture (FLOOR_IMAGE_BYTES) into `out`; its version.
uint64_t floor_image_copy(uint8_t* out);
