// One floor mark with its owner in bytes (record/byte_codec.h): in a
// recording's records, and in the floor's kept marks (record/kept_marks.h).
// The owner first, its slot and generation, so that a reader can tell whose
// a mark is from its first bytes; then the trail piece, the curve call and
// the label, each only as far as it is used.
#pragma once

#include <cstdint>

#include "record/byte_codec.h"
#include "sim/trails.h"

void encode_mark(byte_writer& w, const owned_marks& owned);

// A mark of a recording of `version` (version 1 has no generations); false
// when the bytes are not a mark.
bool decode_mark(byte_reader& r, uint32_t version, owned_marks& owned);
