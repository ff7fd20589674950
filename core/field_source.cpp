// The live field as a frame's source (see field_source.h).
#include "core/field_source.h"

#include "record/field_recording.h"
#include "server/turtle_server.h"
#include "sim/world_frame.h"

namespace {

floor_view live_view()
{
    // Marking the floor valid in the same stretch as reading the colour: a
    // command that changes both afterwards gets the next frame's repaint.
    const bool repaint = floor_valid.exchange(1) == 0;
    field_recording_floor_view(repaint, background, battle_mode);
    return floor_view{background, battle_mode, repaint};
}

void live_step(const draw_ops& ops)
{
    world_frame(field_recording_ops(ops));
    field_recording_frame_end();
    release_paced_clients();
}

} // namespace

const field_source live_field = {live_view, live_step, true};
const field_source* frame_source = &live_field;
