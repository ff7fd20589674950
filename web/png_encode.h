// PNG files of the pictures the web viewer is sent that the program makes
// while it runs (the floor, the card faces), written by libpng.
#pragma once

#include <cstdint>
#include <string>

// A PNG of 8-bit pixels, `channels` 3 (RGB) or 4 (RGBA) per pixel, rows
// without padding. `bottom_first`: the first row in memory is the picture's
// bottom row, as GL holds textures; the file has its top row first either
// way. Favours speed over size. Empty when libpng fails.
std::string png_encode(const uint8_t* pixels, int width, int height, int channels, bool bottom_first);
