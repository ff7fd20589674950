// The notice line of this run (see notice.h).
#include "core/notice.h"

#include "core/settings.h"

#include <cstdio>

void program_notice(char* out, std::size_t size)
{
    if (settings.replay_path)
        std::snprintf(out, size, "a shared field of turtles, replayed from a recording");
    else
        std::snprintf(out, size, "a shared field of turtles, driven over TCP port %d", settings.turtle_port);
}
