// The route by which a program's own viewer page sends it clicks and keys:
// POST /input/SECRET with one event line as the body, queued for the client
// whose page has that secret (server/input_events.h). Runs on the web
// workers; takes the world lock while it queues.
#pragma once

#include "web/document.h"

// The answer to a POST of an event: 200 once it is queued, 400 for a body
// that is no event, 403 for a secret that no client's page has.
document input_post(const http_request& request, const char* secret);
