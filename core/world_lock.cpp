/*
 * Defines the world mutex and the change count that world_guard raises once it holds the lock.
 */
#include "core/world_lock.h"

std::mutex world_lock;
std::atomic<uint64_t> world_changes;
