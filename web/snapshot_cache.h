// The JSON snapshots that browsers poll, kept from one request to the next:
// while no stretch that may change the world has taken the world lock and the
// tick is the same, every request gets the bytes built for the first. Under a
// crowd of browsers the lock is then held for a copy instead of a build, and
// the frame and the turtle server hardly wait for it.
#pragma once

#include "web/document.h"

enum class snapshot { turtles, walls, coins, cards };

// The document of `which` as the world stands; takes the world lock itself.
document snapshot_document(snapshot which);
