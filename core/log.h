// Diagnostic lines on the standard error stream: one printf-style line each,
// written whole so that lines of different threads never interleave.
//
// Logging never waits and never ends the program: a line goes into a bounded
// queue in memory, and a thread of its own writes the queue to standard error
// without blocking, so a log reader that stalls or goes away holds up nobody
// (and the world lock is often held where lines are logged). A line that does
// not fit the queue is dropped and counted; once the queue has drained,
// "log: N lines dropped" says how many. Lines still queued when the process
// exits (exit, quick_exit) are written first, for a short while at most.
#pragma once

#include <chrono>
#include <cstdint>

void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines of one kind that can come in floods (accept failures, refused
// connections): at most LOG_LIMIT_PER_SECOND of them a second are logged;
// the next one logged after some were left out says how many.
constexpr int LOG_LIMIT_PER_SECOND = 5;

struct log_limit {
    std::chrono::steady_clock::time_point window_start{};
    int32_t logged = 0;  // in the current second
    int32_t left_out = 0; // since the last one logged
};

// log_line for a line of the kind `limit` counts (one object per kind, kept
// for the life of the program; any thread may log through it).
void log_limited(log_limit& limit, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Waits until every queued line is written, or `patience` has passed.
void log_flush(std::chrono::milliseconds patience = std::chrono::milliseconds(500));
