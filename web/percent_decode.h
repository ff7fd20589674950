// Percent-decoding of one path segment, as browsers escape the names in a
// ride-along URL (/my%20bot/, /Zo%C3%AB/), and of the escapes that a URL
// never needs, by which one path could pass for another.
#pragma once

#include <cstddef>

// Writes `segment` to `out` (room for its length and a terminating zero) with
// each "%" and two hex digits (either case) replaced by the byte they name,
// once: "%2541" gives "%41". A "%" without two hex digits after it stays as it
// is. The decoded length: shorter than strlen(out) when a "%00" made a zero byte.
std::size_t percent_decode(const char* segment, char* out);

// The same for the characters that a URL never needs to escape (letters,
// digits, "-", ".", "_", "~"), whose escapes are the characters themselves:
// "c%61rd" gives "card", as a proxy in front reads it; every other escape
// stays as it is.
void percent_decode_unreserved(const char* segment, char* out);
