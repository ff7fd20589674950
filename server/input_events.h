// Clicks and keys from a program's own viewer page, waiting for the program.
// A client that sends `Q E SECRET` makes SECRET its page's secret; the page
// posts its events to the web port with it (web/input_route.h), each is
// queued here for that client, and the turtle's event bit input_waiting
// tells the client to fetch them with `Q E`. The boxes belong to the client
// records (one each, emptied when the record is) and are read and written
// with the world lock held, by the server thread and the web workers.
#pragma once

#include <string_view>

#include "core/secrets.h"
#include "server/clients.h"

constexpr int INPUT_QUEUE = 64;       // events that wait for one client; past them the oldest go
constexpr int INPUT_TEXT_SIZE = 48;   // one event's text ("click -255.5 100.25 1") and a zero

// Empties client c's box and forgets its secret.
void input_box_clear(int c);

// Client c's page has this secret from now on (an empty one: no page).
void input_box_open(int c, std::string_view secret);

// The client whose page has `secret` (compared in constant time with every
// box), or -1.
int input_box_of(std::string_view secret);

// Queues the event text (already checked) for client c and sets its
// turtle's input_waiting event bit.
void input_box_put(int c, std::string_view text);

// Takes the oldest waiting event of client c into `text` (empty when none);
// returns how many wait after it.
int input_box_take(int c, char (&text)[INPUT_TEXT_SIZE]);
