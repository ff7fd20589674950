// The JSON snapshots that browsers poll, kept from one request to the next:
// while no stretch that may change the world has taken the world lock and the
// tick is the same, every request shares the bytes built for the first. Under
// a crowd of browsers the lock is then held for a look at the kept key, and
// the frame and the turtle server hardly wait for it.
//
// Each kept snapshot carries an entity tag that changes when its bytes do,
// and only then: a browser or a proxy that holds the bytes of a tag learns
// with a 304 that they are still the world's (web/http_server.h).
#pragma once

#include "web/document.h"

enum class snapshot { turtles, walls, coins, cards };

// The document of `which` as the world stands; takes the world lock itself.
document snapshot_document(snapshot which);
