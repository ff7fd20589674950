// Percent-decoding of one path segment, as browsers escape the names in a
// ride-along URL (/my%20bot/, /Zo%C3%AB/).
#pragma once

#include <cstddef>

// Writes `segment` to `out` (room for its length and a terminating zero) with
// each "%" and two hex digits (either case) replaced by the byte they name,
// once: "%2541" gives "%41". A "%" without two hex digits after it stays as it
// is. The decoded length: shorter than strlen(out) when a "%00" made a zero byte.
std::size_t percent_decode(const char* segment, char* out);
