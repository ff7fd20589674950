// The one handler for an exception that nothing else caught, in any thread:
// it writes the exception's message to standard error and ends the program
// with status 1, instead of the runtime's abort and its core dump.
#pragma once

// Installs it; called first in main.
void last_resort_install();
