// The JSON snapshots that browsers poll, kept from one request to the next:
// while no stretch that may change the world has taken the world lock and the
// tick is the same, every request shares the bytes built for the first. A
// request looks at the kept key without the world lock and takes the lock
// only to build anew, so a crowd of browsers neither waits for the frame nor
// makes the frame and the turtle server wait.
//
// Each kept snapshot carries an entity tag that changes when its bytes do,
// and only then: a browser or a proxy that holds the bytes of a tag learns
// with a 304 that they are still the world's (web/http_server.h).
#pragma once

#include "web/document.h"

enum class snapshot { turtles, walls, coins, cards };

// The document of `which` as the world stands; takes the world lock itself
// when it has to build it.
document snapshot_document(snapshot which);
