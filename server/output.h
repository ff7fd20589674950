// Each client's unsent replies. The framing appends each reply to the
// client's output buffer; the server thread hands what waits to the socket at
// the end of the client's turn, without waiting (a turn's replies in one
// send), and again whenever the socket reports room. Nothing here ever
// waits, so no client can hold the server (or the world lock) by not reading.
// The buffers belong to the server thread.
#pragma once

#include <sys/socket.h>

// A client whose unsent replies would pass this is dropped as one that went away.
constexpr int OUTPUT_LIMIT = 256 * 1024;

// Appends `len` bytes for client `c`. Past OUTPUT_LIMIT the client is marked
// `send_failed`; once it is marked `peer_gone` the bytes are dropped.
void output_write(int c, const char* bytes, int len);

// Sends what client `c`'s socket takes now of its waiting replies (`out_len`
// bytes in its record). A connection that a send finds broken (reset, gone)
// marks it `peer_gone` and drops what waited: nobody will read it, and its
// next receive closes it. Any other failure (the kernel short of buffers or
// memory for a moment) keeps the bytes for when the socket has room again.
void output_flush(int c);

// The send that output_flush uses: sendmsg, or a test's stand-in that fails.
extern ssize_t (*output_send)(int sock, const msghdr* message, int flags);
