// The /replay document while a recording plays back (--replay): where the
// replay stands, for the viewer's time line; and the time line's controls,
// POST /replay/play, /pause, /step, /restart, /seek/FRAME and /speed/X, which
// move the one replay that every viewer sees (as they would steer the live
// field's view together: the first to press play starts it for all), each
// answered with the position. Without a replay the paths are nothing special
// and get the viewer page, as every unknown path does. The replay
// (record/replay_player.h) lends its position and its controls through
// replay_position_source and replay_control_sink, since the web viewer sits
// below the recordings.
#pragma once

#include <atomic>
#include <cstdint>

#include "web/document.h"

#include <optional>

struct replay_position {
    uint32_t frame;    // frames shown so far, 1 for the first
    uint32_t frames;   // frames in the recording
    uint32_t tick;     // the tick of the frame shown
    double seconds;    // where the frame shown stands, at the replay's rate of frames
    double duration;   // from the first frame to the last, at that rate
    bool paused;
    double speed;
    bool ended;        // the last frame is shown
    const char* name;  // the recording's file name, without its folder
};

// Where the replay stands, called under the world lock: set by the replay
// while a recording plays, null on the live field.
extern std::atomic<replay_position (*)()> replay_position_source;

enum class replay_action { play, pause, step, restart, seek, speed };

// Carries a control out (world lock not held; it takes it): set by the replay
// while a recording plays, null on the live field.
extern std::atomic<void (*)(replay_action, double)> replay_control_sink;

inline bool replay_plays()
{
    return replay_position_source.load() != nullptr;
}

// {"frame":N,"frames":N,"tick":N,"time":S,"duration":S,"paused":B,"speed":X,"ended":B,
// "name":"FILE"}; takes the world lock itself.
document replay_json();

// POST /replay/ACTION (with `value` for seek and speed, else empty): the
// position after the control; nothing (the viewer page) for an action that
// is none of the above or a value that is not a plain number.
std::optional<document> replay_control(const char* action, const char* value);
