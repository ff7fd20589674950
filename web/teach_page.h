// The teacher page on the viewer's port: GET /teach is a page with the class
// list and buttons for the teacher's commands (server/teacher_commands.h);
// the page sends each command as the body of a POST to /teach with the
// teacher's token in its Authorization header ("Bearer TOKEN"), never in the
// address. A POST whose token is wrong gets 403, is logged without what it
// sent, and counts against its address: past WRONG_TOKENS_ALLOWED in
// WRONG_TOKEN_WINDOW every POST from there gets 403 unread until the window
// ends. The address is the connection's peer, or the first address of
// X-Forwarded-For when the peer is this computer (nginx in front). Without a
// token configured the page says how to set one, and every POST gets 403.
// Web threads; the rate table has a lock of its own.
#pragma once

#include "web/document.h"

constexpr int WRONG_TOKENS_ALLOWED = 5;
constexpr double WRONG_TOKEN_WINDOW = 60.0; // seconds

// GET /teach.
document teach_page();
// POST /teach.
document teach_command(const http_request& request);
