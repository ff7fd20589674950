// Sprite lookup by texture slot and the bottom-row-first copy for upload.
#include "assets/sprites.h"

#include <cstddef>
#include <cstring>

#include "core/fixed_table.h"

namespace {

// Finds a slot's embedded picture and copies it with its rows reversed. The entries must stay in
// the order of the slot constants in sprites.h.
const fixed_table<const uint8_t*, SPRITE_SLOTS> slot_images = {
    donut_image, stone_image, coin_image, brush_image};

} // namespace

const uint8_t* sprite_image(int slot)
{
    if (slot < 0 || slot >= SPRITE_SLOTS)
        return nullptr;
    return slot_images[slot];
}

int sprite_texels(int slot, uint8_t* dest)
{
    const uint8_t* image = sprite_image(slot);
    if (image == nullptr)
        return -1;
    const std::size_t row_bytes = SPRITE_SIZE * 4;
    // Row 0 lands in row 31 and the reverse, so dest must not overlap the picture.
    for (std::size_t r = 0; r < SPRITE_SIZE; ++r)
        std::memcpy(dest + (SPRITE_SIZE - 1 - r) * row_bytes, image + r * row_bytes, row_bytes);
    return 0;
}
