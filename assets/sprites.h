// The four sprites by texture slot, and the texel copy that the display hands
// to GL (display/textures.cpp): the picture with its rows reversed, since a
// sprite is stored top row first and a texture image starts at the bottom.
#pragma once

#include <cstdint>

#include "assets/embedded_pictures.h"

constexpr int SPRITE_SLOTS = 4;
constexpr int DONUT_SLOT = 0;  // drones
constexpr int STONE_SLOT = 1;  // obstacles, walls, the help screen
constexpr int COIN_SLOT = 2;   // coins on the floor and carried
constexpr int BRUSH_SLOT = 3;  // the curve trail style's dab

// The picture of a slot, or nullptr when slot is not 0..3.
const uint8_t* sprite_image(int slot);

// Writes the SPRITE_BYTES of slot's picture into dest with source row r as row
// 31 - r. -1 (dest untouched) when slot is not 0..3.
int sprite_texels(int slot, uint8_t* dest);
