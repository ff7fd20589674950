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
//   erased     (when any) the owners whose drawings leave the floor before
//              the frame's marks go in (sim/floor_erase.h)
//   marks      the floor marks of the frame, each with its owner: trail
//              piece, curve call, label
//   steps      the turtle sweep's battle steps, each with what differed then
//              from the end of the frame (record/step_codec.h)
// Version 1, which this program still reads, had no generations (of the
// turtles and of the marks' owners) and held the sweep as drawing calls;
// versions 1 and 2 erased no drawings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "record/recorded_frame.h"

constexpr char RECORDING_MAGIC[8] = {'Q', 'V', 'R', 'E', 'C', 'O', 'R', 'D'};
constexpr uint32_t RECORDING_VERSION = 3;
constexpr uint32_t RECORDING_OLDEST_VERSION = 1; // the oldest version still read
constexpr size_t RECORDING_HEADER_SIZE = sizeof RECORDING_MAGIC + 4;

// The header bytes of a recording of this version.
void recording_header(uint8_t out[RECORDING_HEADER_SIZE]);

// What a record is made of: the frame's scene, when it was drawn, and what
// the frames lost before it leave to it (their repaint, their marks, which
// go before the scene's). At most MAX_FRAME_MARKS marks are recorded.
struct record_input {
    const frame_scene& scene;
    uint64_t time_us;
    uint32_t dropped_before;                 // written in key records only
    bool repaint;                            // the scene's, or a lost frame's
    std::span<const mark_owner> carried_erases; // erased in lost frames, before the scene's
    std::span<const owned_marks> carried;
};

// Appends the record of `now` to out: its changes against `before`, the
// state after the previous record; a key record ignores `before`.
void encode_frame(const record_input& now, const recorded_frame& before, bool key, std::vector<uint8_t>& out);

// Applies one record body (without its length) of a recording of `version`
// to `state`, the state after the previous record; a key record replaces it
// whole. False when the body is not a well-formed record (state is then not
// to be used).
bool decode_frame(const uint8_t* body, size_t length, uint32_t version, recorded_frame& state);

// The time of a record body without applying it, given the time of the
// record before, and whether it draws the floor afresh (a repaint, or
// drawings erased: a replay shows no record after it in the same frame);
// false when the body does not begin as a record.
bool peek_frame(const uint8_t* body, size_t length, uint64_t time_before, uint64_t& time_us, bool& repaint);
