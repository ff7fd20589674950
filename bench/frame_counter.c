/* Counts the frames a program shows, for the benchmarks: loaded with
 * LD_PRELOAD, it wraps glXSwapBuffers and adds one per call to a 64-bit
 * counter in the file named by QUORVANE_FRAME_COUNT, which the benchmark
 * reads while the program runs. The program itself is not changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*swap_fn)(void*, unsigned long);

static uint64_t* frame_count(void)
{
    static uint64_t* counter;
    if (!counter) {
        const char* path = getenv("QUORVANE_FRAME_COUNT");
        int fd = path ? open(path, O_RDWR) : -1;
        void* p = fd >= 0 ? mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (fd >= 0)
            close(fd);
        static uint64_t unused;
        counter = p == MAP_FAILED ? &unused : (uint64_t*)p;
    }
    return counter;
}

void glXSwapBuffers(void* display, unsigned long drawable)
{
    static swap_fn real;
    if (!real)
        real = (swap_fn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    __atomic_add_fetch(frame_count(), 1, __ATOMIC_RELAXED);
}
