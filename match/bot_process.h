// A bot of a match as a process: started in its working folder with the
// field's address and its name in the environment, in a process group of its
// own so that stopping it also ends what it started, watched for an early
// exit, and stopped by its id at the end of the round. Its group also ends
// when the match ends in any way, even by SIGKILL; only a process that leaves
// the group (setsid, setpgid) escapes that. Its output (standard output and
// standard error) goes into a log file of its own, BOT_LOG_LIMIT bytes at
// most, the last line then saying that the rest was left out: a bot that
// loops printing fills no disk, and the match's own output stays readable.
#pragma once

#include <string>
#include <sys/types.h>

#include "match/match_plan.h"

struct bot_process {
    pid_t pid = -1;        // its keeper's, which leads its group and ends as it did
    bool running = false;
    bool exited = false;   // ended by itself before it was stopped
    int exit_code = 0;     // when it exited
    int signal = 0;        // when a signal ended it
};

constexpr long BOT_LOG_LIMIT = 1 << 20; // bytes of a bot's output kept, per round

// False, with the reason, when the program cannot be started or its log
// (`log_path`, made afresh) cannot be written.
bool bot_start(const bot_plan& bot, int port, const std::string& log_path, bot_process& p, std::string& error);

// Notes whether the bot has ended by itself.
void bot_poll(bot_process& p);

// Ends the bot's process group: SIGTERM, then SIGKILL if it is still there
// after a grace period; reaps it. What a bot that ended by itself left in
// its group is killed.
void bot_stop(bot_process& p);

// How the bot ended, for the results: "" while it runs.
std::string bot_exit_text(const bot_process& p);
