// UTF-8 in the names that clients give their turtles (bytes from the
// hex-coded N command, so not always well formed): the JSON documents pass
// well-formed sequences on, and the window's labels show them in the bitmap
// fonts, which have the Latin-1 letters only.
#pragma once

#include <cstddef>
#include <string_view>

// The length (2 to 4) of the well-formed UTF-8 sequence of more than one byte
// at text[i], or 0 when the bytes there are not one (no overlong forms, no
// surrogates, nothing past U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// Writes `text` to `out` (room for text.size() + 1 bytes; never longer) as
// the Latin-1 bytes the window's fonts draw: ASCII stays, a UTF-8 sequence
// for U+00A0 .. U+00FF becomes its one byte, and every other character, and
// every byte that is not well-formed UTF-8, becomes "?". `out` ends with a zero.
void utf8_to_latin1(std::string_view text, char* out);
