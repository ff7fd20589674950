// Line framing: cuts a client's pending bytes into commands ended by a newline
// or ";", interprets each and answers it before the next. Runs on the server
// thread with the world lock held, in the client's turn.
#pragma once

// Appends received bytes to client `c`'s line and frames them, running at
// most `budget` commands (each one it runs takes one off). Returns how many
// bytes of `data` it used: when the budget runs out, the commands left in the
// line wait there (`backlog`) and the bytes not used wait with the caller,
// both for the next call, which runs the line's first. A command that would
// not fit the line buffer (more than 511 characters) is discarded and
// answered with one "ERR" when its terminator arrives; nothing is written
// past the buffer.
int feed_client_bytes(int c, const char* data, int n, int& budget);
