// The bytes of a recording. A file is a header (the magic "QVRECORD" and a
// version number, little-endian) followed by zlib streams; each stream begins
// with a key record, which stands alone, and goes on with records that hold
// only what changed since the record before. So a reader can start at any
// stream, and a file cut off in the middle of one keeps every whole record
// before the cut.
//
// A record is its body length (a variable-length integer) and its body:
//   sections   which of the optional parts follow, and whether it is a key
//   tick, time the differences from the record before
//   dropped    (key records only) frames lost to a full queue just before it
//   modes      (when changed) modes, labels and the floor colours
//   turtles    the slot count, then per slot the members that changed
//   walls      (when changed) the whole wall table
//   coins      (when changed) the coin count and bank, and the changed slots
//   cards      (when changed) every card and the card order
//   marks      the floor marks of the frame: trail piece, curve call, label
//   draws      the turtle sweep's drawing calls, with what differed then from
//              the end of the frame
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record/recorded_frame.h"

constexpr char RECORDING_MAGIC[8] = {'Q', 'V', 'R', 'E', 'C', 'O', 'R', 'D'};
constexpr uint32_t RECORDING_VERSION = 1;
constexpr size_t RECORDING_HEADER_SIZE = sizeof RECORDING_MAGIC + 4;

// The header bytes of a recording of this version.
void recording_header(uint8_t out[RECORDING_HEADER_SIZE]);

// Appends the record of `now` to out: its changes against `before`, the
// state after the previous record; a key record ignores `before`.
void encode_frame(const recorded_frame& now, const recorded_frame& before, bool key,
                  std::vector<uint8_t>& out);

// Applies one record body (without its length) to `state`, the state after
// the previous record; a key record replaces it whole. False when the body
// is not a well-formed record (state is then not to be used).
bool decode_frame(const uint8_t* body, size_t length, recorded_frame& state);

// The time and the repaint of a record body without applying it, given the
// time of the record before; false when the body does not begin as a record.
bool peek_frame(const uint8_t* body, size_t length, uint64_t time_before, uint64_t& time_us, bool& repaint);
