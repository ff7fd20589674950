// The replay's position as JSON (see replay_document.h).
#include "web/replay_document.h"

#include <cstdio>

#include "core/world_lock.h"

std::atomic<replay_position (*)()> replay_position_source{nullptr};

document replay_json()
{
    replay_position at{};
    {
        world_read_guard guard(world_lock);
        if (replay_position (*where)() = replay_position_source.load())
            at = where();
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"frame\":%u,\"frames\":%u,\"tick\":%u,\"time\":%f,\"duration\":%f,\"paused\":%s,"
                  "\"speed\":%f,\"ended\":%s}",
                  at.frame, at.frames, at.tick, at.seconds, at.duration, at.paused ? "true" : "false", at.speed,
                  at.ended ? "true" : "false");
    return owned_document(doc_kind::json, text);
}
