#include "core/world_lock.h"

std::mutex world_lock;
uint64_t world_changes;
