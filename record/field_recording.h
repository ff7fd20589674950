// Recording the live field (--record FILE). The frame's field step runs with
// hooks that note each floor mark and drawing call before passing it on to the
// display's own hooks; at the end of the locked stretch the world's tables are
// copied into the frame and the frame is queued for the writer thread. All of
// it runs on the frame's thread with the world lock held, and none of it
// waits for the disk.
#pragma once

#include "core/world.h"
#include "sim/draw_ops.h"

// Opens the recording; false (and a line on stderr) when the file cannot be
// written.
bool field_recording_start(const char* path);

// What the frame's floor pass works with, read before the locked stretch.
void field_recording_floor_view(bool repaint, rgb floor_color, int32_t battle);

// The hooks to run the field step with while recording: they note what is
// drawn and call `display`'s hooks. The same ops come back while recording is
// off.
const draw_ops& field_recording_ops(const draw_ops& display);

// After the field step, still under the world lock.
void field_recording_frame_end();

// Writes out what is queued and closes the file (at the end of a round), within
// the writer's deadline and without the world lock held meanwhile.
void field_recording_stop();
