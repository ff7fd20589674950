// The frame's sources, the live field and the replay, and the frame's scene
// (see field_source.h).
#include "app/field_source.h"

#include "core/world_lock.h"
#include "record/field_recording.h"
#include "record/replay_player.h"
#include "server/turtle_server.h"
#include "sim/world_frame.h"

namespace {

// Filled by every frame, read by whatever draws it.
frame_scene& scene()
{
    static frame_scene made = [] {
        frame_scene s{};
        s.marks.reserve(MAX_SCENE_MARKS);
        return s;
    }();
    return made;
}

void live_step(frame_scene& s)
{
    world_frame(s);
    field_recording_frame(s);
    release_paced_clients();
}

const field_source live_field = {live_step, true};
const field_source replay_field = {replay_step, false};

} // namespace

const field_source& frame_source()
{
    return replaying() ? replay_field : live_field;
}

const frame_scene& field_frame_locked()
{
    frame_scene& s = scene();
    frame_source().step(s);
    scene_take_view(s);
    if (replaying())
        replay_line(s.view.replay_line, sizeof s.view.replay_line);
    return s;
}

const frame_scene& field_frame()
{
    world_guard guard(world_lock);
    return field_frame_locked();
}
