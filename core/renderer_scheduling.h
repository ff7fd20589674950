// The scheduling of the renderer's own threads. The software renderer starts
// threads with the GL context that wake at every frame, at the moment the
// frame's end wakes the turtle server too, and on the same CPUs; the server
// then waited in the run queue behind them about three times as long as a
// server of its own (redis) did beside the same field. Threads started while
// a renderer_threads_start lives are batch threads (SCHED_BATCH): the same
// share of the CPUs, but a wake-up of theirs never preempts, so a client's
// command is read before the renderer goes on. The thread that makes the
// context is back to the normal policy afterwards. Main thread, at start-up.
#pragma once

class renderer_threads_start {
public:
    renderer_threads_start();
    ~renderer_threads_start();
    renderer_threads_start(const renderer_threads_start&) = delete;
    renderer_threads_start& operator=(const renderer_threads_start&) = delete;
};
