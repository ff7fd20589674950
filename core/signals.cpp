// The signal thread (see signals.h). It waits with sigwait, so what it does
// on a signal is ordinary code, not a signal handler.
#include "core/signals.h"

#include "core/log.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>
#include <system_error>
#include <thread>

std::atomic<bool> capture_signalled{false};

namespace {

sigset_t answered()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    return set;
}

std::atomic<int> bounded_exit_status{0};

// The exit handlers get SIGNAL_EXIT_BOUND; then the program ends regardless.
void bound_the_exit()
{
    try {
        std::thread([] {
            std::this_thread::sleep_for(SIGNAL_EXIT_BOUND);
            std::_Exit(bounded_exit_status.load());
        }).detach();
    } catch (const std::system_error&) {
        // No thread to keep the time: the handlers keep their own bounds.
    }
}

void signal_thread()
{
    const sigset_t set = answered();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (signal == SIGUSR1) {
            capture_signalled = true;
            continue;
        }
        log_line("quorvane: ending on %s\n", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        bound_the_exit();
        // As the operator's Q: connections and threads are left to the
        // operating system, and no static destructor runs under them.
        std::quick_exit(0);
    }
}

} // namespace

void signals_block()
{
    const sigset_t set = answered();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void start_signal_thread()
{
    try {
        std::thread(signal_thread).detach();
    } catch (const std::system_error&) {
        // The signals keep their default effect: they still end the program.
        log_line("start_signal_thread(): cannot start the signal thread\n");
        const sigset_t set = answered();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void signal_program_end()
{
    kill(getpid(), SIGTERM);
}

void signals_exit_status(int status)
{
    bounded_exit_status = status;
}
