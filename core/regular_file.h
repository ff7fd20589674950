// Opening a file that the program reads whole (a recording to replay, a match
// file) without ever waiting in open(): a FIFO with no writer or a device
// would hold the program there, deaf to everything. What is not a regular
// file is refused with the reason, before a byte is read. Any thread.
#pragma once

#include <string>

// A descriptor for reading `path` (close-on-exec, reads blocking as usual),
// or -1 with the reason in `error`: the system's, "a folder, not a file", or
// "not a regular file" for a pipe, a socket or a device.
int open_regular_file(const char* path, std::string& error);
