// The field a browser's document is built from, and the key that tells
// whether a kept document still shows it. On the live field: the world as
// it stands, the document's part of it copied under the world lock (which is
// released before the document is built), its key the change count and the
// tick. During a replay, which writes no world table: the frame it shows
// (web/published_field.h), its key the publication. Web threads.
#pragma once

#include <cstdint>

#include "sim/frame_scene.h"

struct field_key {
    uint64_t changes; // world_changes, or the replay's publications
    uint32_t tick;    // the live field's tick (0 in a replay)

    bool operator==(const field_key&) const = default;
};

// The key of the field as it stands now, without a lock.
field_key field_key_now();

// A copy of the part of the field that `take` copies (sim/scene_field.h)
// into `out`; the key of what it copied.
field_key field_part(void (*take)(frame_scene&), frame_scene& out);
