// Local matches (see tournament_local.h).
#include "match/tournament_local.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>

#include "match/program_run.h"

namespace {

// Milliseconds given to each wait in run_matches_locally, so the loop comes round to report the
// running count even when no match ends.
constexpr int WAIT_MS = 1000;

// The macros must be asked in this order: WEXITSTATUS means something only after WIFEXITED, and
// WTERMSIG only after WIFSIGNALED.
std::string exit_text(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

} // namespace

// The results on disk decide, not the exit status: a match that left results keeps the state read
// from them, and `how` serves only as text for the failure.
void match_settle(const tournament_plan& t, tournament_match& m, const std::string& how)
{
    match_read_results(t, m);
    if (m.state != match_state::waiting)
        return;
    m.state = match_state::failed;
    const std::string last = match_log_last_line(t, m);
    m.failure = "the match ended without results (" + how + ")" + (last.empty() ? "" : ": " + last);
}

bool run_matches_locally(const tournament_plan& t, const std::vector<tournament_match*>& pending,
                         const tournament_events& events)
{
    const std::string program = this_program();
    std::map<pid_t, tournament_match*> running;
    size_t next = 0;
    for (;;) {
        while (next < pending.size() && running.size() < static_cast<size_t>(t.parallel)) {
            tournament_match& m = *pending[next++];
            std::string error;
            const pid_t pid = program_start({program, "match", match_file_path(t, m)}, match_log_path(t, m), error);
            if (pid < 0) {
                // A match that cannot start takes no slot; it is reported as ended and the next
                // pending one is tried at once.
                m.state = match_state::failed;
                m.failure = error;
                events.ended(m);
                continue;
            }
            running[pid] = &m;
        }
        if (running.empty())
            return true;
        events.running(static_cast<int>(running.size()));
        const int signal = tournament_signal_wait(WAIT_MS);
        // All are signalled before the first is waited for, so they wind down side by side rather
        // than one after another.
        if (tournament_stop_signal(signal)) {
            // Each match stops its bots and ends without results.
            for (const auto& [pid, m] : running)
                kill(pid, SIGTERM);
            for (const auto& [pid, m] : running)
                waitpid(pid, nullptr, 0);
            return false;
        }
        int status = 0;
        // Several matches may end during one wait, so this collects until waitpid has no more to
        // give.
        for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
            const auto it = running.find(pid);
            if (it == running.end())
                continue;
            tournament_match& m = *it->second;
            // `m` refers to the match itself, not to the map's entry, so it outlives the erase.
            running.erase(it);
            events.running(static_cast<int>(running.size()));
            match_settle(t, m, exit_text(status));
            events.ended(m);
        }
    }
}
