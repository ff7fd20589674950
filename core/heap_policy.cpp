// The software renderer allocates and frees about a hundred 64 KiB blocks in
// every frame. By default glibc gives the free top of the heap back to the
// kernel whenever it passes the trim threshold, and blocks above the mmap
// threshold get mappings of their own; either way the next frame faults the
// same pages back in, zeroed, and much of the frame is spent in the kernel.
// Raising both thresholds keeps those pages in the heap for good: a few MB
// more resident, a steady frame.
#include "core/heap_policy.h"

#include "core/log.h"

#include <malloc.h>

namespace {

constexpr int KEEP_FREED = 64 << 20;       // free heap top kept before trimming
constexpr int OWN_MAPPING_FROM = 64 << 20;  // smaller blocks come from the heap

} // namespace

void heap_keep_freed_memory()
{
    if (mallopt(M_TRIM_THRESHOLD, KEEP_FREED) != 1 || mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_FROM) != 1)
        log_line("heap_keep_freed_memory(): the allocator kept its own thresholds\n");
}
