// The card and sprite textures, each created the first time a frame draws it
// and kept for the life of the process. A drawing tests the ready flag, calls
// card_texture / sprite_texture only while it is 0, then binds the name.
// Main thread only, with the GL context current.
#pragma once

#include <array>

#include "assets/card_sheet.h"
#include "assets/sprites.h"
#include "core/fixed_table.h"

// Card cells 0..52 (card n of command Z is cell n - 1).
extern fixed_table<int, CARD_CELLS> card_texture_ready;
extern fixed_table<unsigned int, CARD_CELLS> card_texture_name;

// Sprite slots: DONUT_SLOT, STONE_SLOT, COIN_SLOT, BRUSH_SLOT (assets/sprites.h).
extern fixed_table<int, SPRITE_SLOTS> sprite_texture_ready;
extern fixed_table<unsigned int, SPRITE_SLOTS> sprite_texture_name;

// Cuts cell k (0..52) from the card sheet, decoding the sheet on first use,
// and uploads it as a 75 by 104 RGBA texture; sets card_texture_ready[k].
void card_texture(int k);

// Uploads slot's sprite (0..3) as a 32 by 32 RGBA texture, bottom row first;
// sets sprite_texture_ready[slot].
void sprite_texture(int slot);
