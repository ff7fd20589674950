#include "core/world_lock.h"

std::mutex world_lock;
