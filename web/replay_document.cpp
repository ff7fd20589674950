// The replay's position as JSON (see replay_document.h).
#include "web/replay_document.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/plain_decimal.h"
#include "core/world_lock.h"
#include "web/json_documents.h"

std::atomic<replay_position (*)()> replay_position_source{nullptr};
std::atomic<void (*)(replay_action, double)> replay_control_sink{nullptr};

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
                  "\"speed\":%f,\"ended\":%s,\"name\":\"",
                  at.frame, at.frames, at.tick, at.seconds, at.duration, at.paused ? "true" : "false", at.speed,
                  at.ended ? "true" : "false");
    std::string out = text;
    append_json_escaped(out, at.name ? at.name : "");
    return owned_document(doc_kind::json, out + "\"}");
}

namespace {

struct action_name {
    const char* name;
    replay_action action;
    bool takes_value;
};

constexpr action_name ACTIONS[] = {
    {"play", replay_action::play, false},       {"pause", replay_action::pause, false},
    {"step", replay_action::step, false},       {"restart", replay_action::restart, false},
    {"seek", replay_action::seek, true},        {"speed", replay_action::speed, true},
};


} // namespace

std::optional<document> replay_control(const char* action, const char* value)
{
    for (const action_name& a : ACTIONS) {
        if (std::strcmp(action, a.name) != 0)
            continue;
        double number = 0;
        if (a.takes_value != (*value != '\0') || (a.takes_value && !plain_decimal(value, number)))
            return std::nullopt;
        if (void (*control)(replay_action, double) = replay_control_sink.load())
            control(a.action, number);
        document answer = replay_json();
        answer.answers_post = true;
        return answer;
    }
    return std::nullopt;
}
