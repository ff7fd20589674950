// Diagnostic lines on the standard error stream: one printf-style line each,
// written in one call so that lines of different threads never interleave.
#pragma once

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
