// The program's version, and its notice line: the first banner line on
// standard error and the line under the name on the help screen.
#pragma once

#include <cstddef>

constexpr char PROGRAM_VERSION[] = "0.1";
constexpr char PROGRAM_NOTICE[] = "a shared field of turtles, driven over TCP port 2222";
constexpr std::size_t NOTICE_SIZE = 80; // the longest notice, a five-digit port, and room

// The notice as this run's settings have it: the turtle port it listens on,
// or, for a replay, that no client drives it. With the default port it is
// PROGRAM_NOTICE.
void program_notice(char* out, std::size_t size);
