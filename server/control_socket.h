// The control socket: how the teacher (or the operator of a headless field)
// runs the teacher's commands (server/teacher_commands.h) with
// `quorvane ctl COMMAND`. A Unix domain socket, never a TCP port, at
// `--control PATH`, else $XDG_RUNTIME_DIR/quorvane/PORT.sock, else
// /run/quorvane/PORT.sock (PORT the turtle port); the folder is made with
// mode 0700 and the socket gets mode 0600, and each connection's peer must
// be the user who started the program (or root), checked with SO_PEERCRED.
// One line in, one line of JSON back, then the connection is closed.
//
// It is a thread of its own rather than a part of the turtle server's poll:
// a command may wait for the world lock and a capture for the next frame,
// and none of that may hold up the clients' turns; a peer that sends its line
// slowly costs only this thread CONTROL_READ_PATIENCE.
#pragma once

#include <chrono>
#include <string>

constexpr std::chrono::milliseconds CONTROL_READ_PATIENCE{2000};
constexpr int CONTROL_LINE_MAX = 4096;

// Where the socket of the field on turtle port `port` is, `given` (the
// --control option) first; empty when no place can be named.
std::string control_socket_path(int port, const char* given);

// Opens the socket and starts its thread; a failure is one line on
// standard error and the field runs without it.
void start_control_socket();
