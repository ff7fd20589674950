// Plays a recording back as the source of the frames (--replay FILE): at
// REPLAY_RATE frames a second whatever tick rate it was recorded at (so that
// a match run at a thousand ticks a second can be watched), faster or slower,
// paused or a frame at a time, from any frame on request, and on its last
// frame once it has played out. A replay that browsers watch starts paused on
// its first frame. Each displayed frame's scene holds the records that fell
// due since the one before: the floor marks of every one of them, and the
// field and the sweep of the last. A record that repaints the floor starts a
// displayed frame of its own, so no trail is lost to a repaint that came
// after it; a jump back starts from the first frame again, a jump on takes
// the records in between at MAX_BATCH a frame. The replay writes none of the
// world's tables; the browsers' documents are built from the scenes as the
// live field's are. Everything here runs under the world lock: the frame's
// step, the operator's and the browsers' controls, the web viewer's position.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "sim/frame_scene.h"
#include "web/replay_document.h"

// Opens the recording and reads it through once for its length; false with
// the message for a file that is not a recording this program reads. On
// success the frames come from the recording from now on, at `speed`,
// paused on the first frame when `paused`.
bool replay_open(const char* path, std::string& error, double speed = 1, bool paused = false);
// A recording plays: the frames come from replay_step (app/field_source.h).
bool replaying();
// Back to the live field, the recording closed (for tests).
void replay_close();

// The scene of the frame to show now, from the recording, as a frame's
// source fills it; also published for the browsers (web/published_field.h).
void replay_step(frame_scene& scene);

constexpr double REPLAY_RATE = 100;           // frames a second at speed 1
constexpr double REPLAY_MIN_SPEED = MIN_REPLAY_SPEED;
constexpr double REPLAY_MAX_SPEED = MAX_REPLAY_SPEED;

// The controls, the operator's keys and the browsers' alike (each takes the
// world lock).
void replay_toggle_pause();
void replay_play();
void replay_pause();
void replay_faster();
void replay_slower();
void replay_set_speed(double speed); // kept within REPLAY_MIN_SPEED and REPLAY_MAX_SPEED
void replay_single_step();  // pauses, then shows the next frame
void replay_restart();      // back to the first frame (shown at once when paused)
void replay_seek(uint32_t frame); // to frame `frame` (from 1), shown when paused too

// The clock the replay is paced by: the steady clock, or a test's.
using replay_clock = std::chrono::steady_clock;
void replay_use_clock(replay_clock::time_point (*now)());

// Where the replay stands (replay_position_source while it plays); read under
// the world lock.
replay_position replay_where();
// The same as one line for the window's corner ("replay 0:12.3 / 1:05.0 x2
// playing, frame 1230 of 6501"; world lock held), and the recording's file
// name for its title.
void replay_line(char* out, size_t size);
const char* replay_name();
