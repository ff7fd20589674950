// The run without a window in lockstep (--headless --lockstep): the calling
// thread serves the clients' turns (server/lockstep_turn.h) and runs a frame
// after each, drawn as the headless loop draws them. No timer: a frame comes
// as soon as the clients have had their turns, and the tick counts frames.
#pragma once

[[noreturn]] void lockstep_run(bool drawing);
