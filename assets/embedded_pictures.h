// The pictures the program carries inside itself: the run-length-encoded card
// sheet, the four 32 by 32 RGBA sprites and the 200 by 200 RGB battle floor.
// The bytes are the files of assets/data/, drawn by assets/draw_cards.py and
// assets/draw_sprites.py and pulled into the binary by the assembler
// (embedded_pictures.cpp); the decoders are card_sheet.h and sprites.h.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SPRITE_SIZE = 32;
constexpr std::size_t SPRITE_BYTES = SPRITE_SIZE * SPRITE_SIZE * 4;
constexpr int BATTLE_FLOOR_SIZE = 200;
constexpr std::size_t BATTLE_FLOOR_BYTES = BATTLE_FLOOR_SIZE * BATTLE_FLOOR_SIZE * 3;

extern "C" {
// The card sheet's packet stream; it ends where card_sheet_stream_end begins.
extern const uint8_t card_sheet_stream[];
extern const uint8_t card_sheet_stream_end[];

// Sprites: RGBA, rows from top to bottom.
extern const uint8_t donut_image[SPRITE_BYTES];
extern const uint8_t stone_image[SPRITE_BYTES];
extern const uint8_t coin_image[SPRITE_BYTES];
extern const uint8_t brush_image[SPRITE_BYTES];

// Dark red mottled stone, RGB, rows from the bottom up, ready to draw as
// pixels; it repeats without seams.
extern const uint8_t battle_floor_image[BATTLE_FLOOR_BYTES];
}
