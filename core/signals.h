// The signals the program answers: SIGTERM and SIGINT end it with one line on
// standard error and exit status 0, in both modes, within SIGNAL_EXIT_BOUND
// whatever the exit handlers wait for (a recording's disk, a log reader);
// SIGUSR1 asks for a screen capture, which matters most without a window,
// where no key can ask for one. One thread waits for them; every other thread
// has them blocked. It starts before anything that may wait (opening files).
#pragma once

#include <atomic>
#include <chrono>

constexpr std::chrono::milliseconds SIGNAL_EXIT_BOUND{1000};

// Set when SIGUSR1 arrived; the thread that draws the frames takes it and
// asks for the capture.
extern std::atomic<bool> capture_signalled;

// Blocks the three signals in the calling thread and so in every thread it
// starts afterwards. Called first in main, before any thread exists.
void signals_block();
// Starts the thread that waits for them.
void start_signal_thread();
// Ends the program as SIGTERM does (the teacher's stop), by sending it.
void signal_program_end();

// The exit status when SIGNAL_EXIT_BOUND cuts the exit handlers short (a
// match ended by a signal exits with 1).
void signals_exit_status(int status);
