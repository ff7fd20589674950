// Plays a recording back as the source of the frames (--replay FILE): at the
// recording's own pace, faster or slower, paused or a frame at a time, from
// the start again on request, and on its last frame once it has played out.
// Each displayed frame's scene holds the records that fell due since the one
// before: the floor marks of every one of them, and the field and the sweep
// of the last. A record that repaints the floor starts a displayed frame of
// its own, so no trail is lost to a repaint that came after it. The replay
// writes none of the world's tables; the browsers' documents are built from
// the scenes as the live field's are. Everything here runs under the world
// lock: the frame's step, the operator's controls, the web viewer's position.
#pragma once

#include <cstdint>
#include <string>

#include "sim/frame_scene.h"
#include "web/replay_document.h"

// Opens the recording and reads it through once for its length; false with
// the message for a file that is not a recording this program reads. On
// success the frames come from the recording from now on.
bool replay_open(const char* path, std::string& error);
// A recording plays: the frames come from replay_step (app/field_source.h).
bool replaying();
// Back to the live field, the recording closed (for tests).
void replay_close();

// The scene of the frame to show now, from the recording, as a frame's
// source fills it; also published for the browsers (web/published_field.h).
void replay_step(frame_scene& scene);

// The operator's controls (each takes the world lock).
void replay_toggle_pause();
void replay_faster();
void replay_slower();
void replay_single_step();  // pauses, then shows the next frame
void replay_restart();      // back to the first frame (shown at once when paused)

constexpr double REPLAY_MIN_SPEED = 1.0 / 16;
constexpr double REPLAY_MAX_SPEED = 16;

// Where the replay stands (replay_position_source while it plays); read under
// the world lock.
replay_position replay_where();
