// A screen capture asked for by another thread (the teacher's `capture FILE`
// over the control socket, or the teacher page): the asker waits while the
// thread that draws the frames takes the request, writes the next frame and
// hands back the outcome. One request at a time; askers queue on a mutex of
// their own (never the world lock, which the frame needs meanwhile).
#pragma once

#include <chrono>
#include <string>

// Asks for a capture of the next frame into `path` (empty: the desktop
// folder, named after the tick, as the key p does) and waits for it at most
// `patience`. Empty when written, else what went wrong.
std::string capture_on_request(const std::string& path, std::chrono::milliseconds patience);

// For the thread that draws the frames: whether a request waits, and its
// path. Answered with capture_request_done once the frame is written (or
// cannot be).
bool capture_request_waiting(std::string& path);
void capture_request_done(const std::string& error);
