// For tests of listeners in a forked child: take away every free file
// descriptor but `spare` for `seconds`; an alarm gives the usual limit
// back (a signal, so that the child needs no thread of its own for it).
#pragma once

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

inline rlimit usual_files{};

inline void restore_files(int)
{
    setrlimit(RLIMIT_NOFILE, &usual_files);
}

inline void starve_descriptors_for_a_while(int spare, unsigned seconds = 1)
{
    getrlimit(RLIMIT_NOFILE, &usual_files);
    int lowest_free = open("/dev/null", O_RDONLY);
    close(lowest_free);
    rlimit tight = usual_files;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free + spare);
    setrlimit(RLIMIT_NOFILE, &tight);
    signal(SIGALRM, restore_files);
    alarm(seconds);
}
