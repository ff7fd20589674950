#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

void log_line(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (n >= static_cast<int>(sizeof text))
        n = sizeof text - 1;
    // One write per line: stderr is unbuffered and shared by every thread.
    ssize_t ignored = write(STDERR_FILENO, text, static_cast<size_t>(n));
    (void)ignored;
}
