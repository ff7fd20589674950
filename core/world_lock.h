// The world lock: the one mutex that serialises every change of the world
// tables (turtle server receive pass, display frame, operator handlers, JSON
// documents). It is never nested.
#pragma once

#include <mutex>

extern std::mutex world_lock;

using world_guard = std::lock_guard<std::mutex>;
