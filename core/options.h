// The command line. The program's own options are long options ("--port 2300"
// or "--port=2300"), read with getopt_long from one table, one entry per
// option, into `settings` (core/settings.h); every other argument (the window
// toolkit's own options such as -display) stays in argv, in order, for the
// toolkit. Runs first in main, before anything opens a display.
#pragma once

// Go on running; anything else is the status to exit with at once.
constexpr int OPTIONS_RUN = -1;

// Reads the program's options out of argv and updates argc to what is left.
// --help and --version print to stdout and give 0; an unknown option or a
// bad value gives a line naming it and the usage on stderr, and 2.
int options_parse(int& argc, char** argv);
