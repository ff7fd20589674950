// GET /floor: the floor picture with every pen trail and stamp, as the window
// shows it (core/floor_image.h), as a PNG with rows top first; /floor?scale=4
// the fine floor, four pixels a field unit. Its entity tag
// is the picture's version, so a browser that has the latest one gets
// 304 Not Modified. The PNG is encoded on the web threads, outside the world
// lock, once per version that someone asks for, and shared by every response
// of that version.
#pragma once

#include "web/document.h"

#include <optional>

// The floor's document at `scale` (1, or FINE_FLOOR_SCALE: /floor?scale=4,
// which also asks the display to draw the fine floor from now on, and gets
// the floor until the fine floor is there); none while no floor picture
// exists (the program draws nothing), which the server answers with 404.
std::optional<document> floor_document(int scale = 1);
