// How the C library's allocator treats memory the program frees: kept for
// reuse instead of handed back to the kernel. Called once by main, right
// after the banner and before any thread starts.
#pragma once

void heap_keep_freed_memory();
