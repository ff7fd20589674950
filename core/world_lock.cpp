// Storage of the world lock and its count of changing stretches (see world_lock.h).
#include "core/world_lock.h"

std::mutex world_lock;
std::atomic<uint64_t> world_changes;
