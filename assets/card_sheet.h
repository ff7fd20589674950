// The card sheet: 13 columns by 5 rows of card pictures, 1158 by 600 RGBA,
// rows from top to bottom. It is embedded run-length encoded
// (embedded_pictures.h), decoded once when the first card is drawn or served,
// and kept; card_cut copies one 75 by 104 cell out of it, bottom row first,
// the order texture images take (display/textures.cpp uploads it, and
// web/card_faces.cpp serves it).
//
// Cell k = row * 13 + column. Rows 0..3 are clubs, hearts, spades and diamonds
// from ace to king; cell 52 is the joker, so card n (1..53) is cell n - 1.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CARD_SHEET_WIDTH = 1158;
constexpr int CARD_SHEET_HEIGHT = 600;
constexpr int CARD_SHEET_BPP = 4;
constexpr std::size_t CARD_SHEET_BYTES =
    std::size_t(CARD_SHEET_WIDTH) * CARD_SHEET_HEIGHT * CARD_SHEET_BPP;
constexpr int CARD_COLUMNS = 13;
constexpr int CARD_CELLS = 53;   // the 52 cards and the first joker
constexpr int CARD_WIDTH = 75;
constexpr int CARD_HEIGHT = 104;
constexpr std::size_t CARD_BYTES = std::size_t(CARD_WIDTH) * CARD_HEIGHT * 4;

// Decodes packets into out until it holds out_size bytes. A count byte
// 128 + n (n = 1..127) is followed by one pixel repeated n times, a count byte
// n (1..127) by n pixels copied as they stand; a pixel is 4 bytes when
// bytes_per_pixel is 4 or more, else 3. Returns the number of stream bytes
// used, or -1 when the stream is malformed: a count of 0 or 128, a packet cut
// short by the end of the stream, or one that would run past out_size.
long rle_decode(const uint8_t* stream, std::size_t stream_size,
                int bytes_per_pixel, uint8_t* out, std::size_t out_size);

// Decodes the embedded sheet unless that is done already; any thread, once.
// 0 when it decoded exactly, -1 when the embedded stream is faulty
// (logged; the sheet is then left fully transparent, so cards draw as nothing
// rather than as garbage).
int card_sheet_decode();

// The decoded sheet, decoding it first if need be.
const uint8_t* card_sheet();

// Where cell k starts on the sheet: x0 = trunc(column * 87.7 + 15),
// y0 = trunc(row * 117.5 + 10).
int card_cell_x(int k);
int card_cell_y(int k);

// Writes the CARD_BYTES of cell k into dest: sheet rows y0 + 103 down to y0,
// each from x0 to x0 + 74. -1 (dest untouched) when k is not a cell 0..52.
int card_cut(int k, uint8_t* dest);
