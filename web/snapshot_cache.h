// The JSON snapshots that browsers poll, kept from one request to the next:
// while the key of the field (web/field_for_documents.h) stands, every
// request shares the bytes built for the first. A request looks at the kept
// key without a lock; to build anew it copies the document's part of the
// field, taking the world lock only for that copy, and builds the document
// after it, one request at a time, so a crowd of browsers neither waits for
// the frame nor makes the frame and the turtle server wait.
//
// Each kept snapshot carries an entity tag that changes when its bytes do,
// and only then: a browser or a proxy that holds the bytes of a tag learns
// with a 304 that they are still the field's (web/http_server.h).
#pragma once

#include "web/document.h"

enum class snapshot { turtles, walls, coins, cards };

// The document of `which` as the field stands.
document snapshot_document(snapshot which);
