// A web listener: the thread `httpd` that accepts browser connections on one
// port, turns away those of other computers in private mode and those that
// find every place taken, and hands the rest to the workers
// (web/http_workers.h) that serve them through the port's router.
#pragma once

#include "web/document.h"
#include "web/http_workers.h"

// Listener thread on `port`. When the port cannot be opened and `essential`
// is set, `comm_error` tells the operator.
void httpd(int port, router route, bool essential, http_workers& workers);
