// The programs a tournament starts and the signals it waits for: a
// `quorvane match` per match with its output in the match's log, and the
// batch system's commands, whose output is read. The tournament runs on one
// thread, with SIGINT, SIGTERM, SIGHUP (its terminal gone) and SIGCHLD
// blocked from its start and taken by waiting for them, so no handler runs
// between its steps.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Blocks the four signals; called first, before any child is started.
void tournament_signals_block();

// Waits up to `ms` milliseconds for one of them: the signal, or 0.
int tournament_signal_wait(int ms);

// The signal asks the tournament to stop (all but SIGCHLD).
bool tournament_stop_signal(int signal);

// Starts argv[0] (a path, or a name looked up in PATH) with its standard
// input from /dev/null and its output, both streams, into `log`; it gets
// SIGTERM should this process die first. The child's id, or -1 with the reason.
pid_t program_start(const std::vector<std::string>& argv, const std::string& log, std::string& error);

// Runs a program to its end: its standard output, its standard error, and
// its wait status. False, with the reason, when it cannot be started.
bool program_output(const std::vector<std::string>& argv, std::string& out, std::string& err, int& status,
                    std::string& error);

// The path of this program, to start `quorvane match` with.
std::string this_program();
