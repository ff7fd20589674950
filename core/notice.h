// The program's version, and its notice line: the first banner line on
// standard error and the line under the name on the help screen.
#pragma once

constexpr char PROGRAM_VERSION[] = QUORVANE_VERSION; // from CMakeLists.txt
constexpr char PROGRAM_NOTICE[] = "a shared field of turtles, driven over TCP port 2222";

// The notice as this run's settings have it: the turtle port it listens on,
// or, for a replay, that no client drives it. With the default port it is
// PROGRAM_NOTICE. Built at the first call, once the settings are read.
const char* program_notice();
