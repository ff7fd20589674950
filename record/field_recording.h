// Recording the live field (--record FILE). At the end of each frame's
// locked stretch the frame's scene is encoded and queued for the writer
// thread. All of it runs on the frame's thread with the world lock held, and
// none of it waits for the disk.
#pragma once

#include "sim/frame_scene.h"

// Opens the recording; false (and a line on stderr) when the file cannot be
// written.
bool field_recording_start(const char* path);

// After the field step, still under the world lock: the frame's scene into
// the recording, when one is made.
void field_recording_frame(const frame_scene& scene);

// Writes out what is queued and closes the file (at the end of a round), within
// the writer's deadline and without the world lock held meanwhile.
void field_recording_stop();
