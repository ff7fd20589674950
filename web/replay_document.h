// The /replay document while a recording plays back (--replay): where the
// replay stands, for the viewer's time line. Without a replay the path is
// nothing special and gets the viewer page, as every unknown path does. The
// replay (record/replay_player.h) lends its position through
// replay_position_source, since the web viewer sits below the recordings.
#pragma once

#include <atomic>
#include <cstdint>

#include "web/document.h"

struct replay_position {
    uint32_t frame;    // frames shown so far, 1 for the first
    uint32_t frames;   // frames in the recording
    uint32_t tick;     // the tick of the frame shown
    double seconds;    // where the frame shown stands in the recording
    double duration;   // from the first frame to the last
    bool paused;
    double speed;
    bool ended;        // the last frame is shown
};

// Where the replay stands, called under the world lock: set by the replay
// while a recording plays, null on the live field.
extern std::atomic<replay_position (*)()> replay_position_source;

inline bool replay_plays()
{
    return replay_position_source.load() != nullptr;
}

// {"frame":N,"frames":N,"tick":N,"time":S,"duration":S,"paused":B,"speed":X,"ended":B};
// takes the world lock itself.
document replay_json();
