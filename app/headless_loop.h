// The run without a window: no toolkit and no main loop. The calling thread
// keeps the timer's cadence (app/timer_cadence.h) and at every call
// draws one frame: offscreen, through the window's own frame code, when a GL
// context could be had, or otherwise the field step alone, drawing nothing.
// Either way the paced clients are released at the end of each frame, as in
// the window.
#pragma once

[[noreturn]] void headless_run(bool drawing);

// One frame of it, with the capture that SIGUSR1 asked for; the lockstep loop
// (app/lockstep_loop.h) draws its frames so too.
void headless_frame(bool drawing);
