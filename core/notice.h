// The program's version, and its notice line: the first banner line on
// standard error and the line under the name on the help screen.
#pragma once

constexpr char PROGRAM_VERSION[] = "0.1";
constexpr char PROGRAM_NOTICE[] = "a shared field of turtles, driven over TCP port 2222";
