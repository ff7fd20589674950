// The field of the frame a replay shows, for the browser documents: a replay
// writes none of the world's tables, so it publishes each displayed frame's
// scene here (frame's thread, world lock held), and the web threads read the
// published copy under a lock of its own. The live field's documents read the
// world itself (web/field_for_documents.h).
#pragma once

#include <cstdint>

#include "sim/frame_scene.h"

// The scene's field (turtles, walls, coins, cards, modes, tick) becomes the
// published one.
void field_publish(const frame_scene& scene);

// The published field held for reading while it lives; the next publication
// waits meanwhile, so hold it only to copy from it or build a document.
class published_read {
public:
    published_read();
    ~published_read();
    published_read(const published_read&) = delete;
    published_read& operator=(const published_read&) = delete;

    const frame_scene& field() const;
    // Counts the publications, so that a document knows what it was built from.
    uint64_t publications() const;
};

// The count of publications so far; any thread, without a lock.
uint64_t field_publications();
