// The notice line of this run (see notice.h).
#include "core/notice.h"

#include "core/settings.h"

#include <cstdio>

namespace {
char notice[80]; // the longest notice, a five-digit port, and room
} // namespace

const char* program_notice()
{
    if (notice[0] == '\0') {
        if (settings.replay_path)
            std::snprintf(notice, sizeof notice, "a shared field of turtles, replayed from a recording");
        else
            std::snprintf(notice, sizeof notice, "a shared field of turtles, driven over TCP port %d",
                          settings.turtle_port);
    }
    return notice;
}
