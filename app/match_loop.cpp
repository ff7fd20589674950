// The match (see match_loop.h).
#include "app/match_loop.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/field_source.h"
#include "app/round_bots.h"
#include "app/timer_cadence.h"
#include "core/atomic_file.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/signals.h"
#include "core/tcp_listener.h"
#include "core/world_lock.h"
#include "match/bot_codes.h"
#include "match/match_results.h"
#include "match/match_round.h"
#include "record/field_recording.h"
#include "server/connections.h"
#include "server/lockstep_turn.h"
#include "server/turtle_server.h"
#include "sim/lifecycle.h"
#include "web/web_server.h"

namespace {

std::atomic<bool> finished{false};

// A match ended by SIGTERM or SIGINT stops its bots, then ends the round's
// recording (within the writer's deadline), and did not run to its end.
void interrupted()
{
    if (finished)
        return;
    bots_stop_all();
    field_recording_stop();
    log_line("match: interrupted; no results\n");
    log_flush();
    std::_Exit(1);
}

// The round's clock for letting bots in: the wall clock, or in lockstep the
// frames at the default rate, so that a bot's turn to enter the maze comes in
// the same frame in every run.
entry_clock::time_point round_time(long ticks_run)
{
    if (!settings.lockstep)
        return entry_clock::now();
    return entry_clock::time_point(std::chrono::milliseconds(ticks_run * 1000 / LOCKSTEP_FRAMES_PER_SECOND));
}

// The bots whose clients did not answer within the turn timeout: their
// results say so, since such a match may not come out the same again.
void count_cut_turns(match_round& round, const turn_outcome& turn)
{
    if (turn.cut == 0)
        return;
    world_guard guard(world_lock);
    for (int i = 0; i < MAX_CLIENT; i++)
        if ((turn.cut >> i & 1u) && clients[i].tid >= 0)
            round.count_cut_turn(clients[i].tid);
}

// One round; false when it cannot be recorded as the match file asks.
bool play_round(const match_plan& m, int r, round_result& result)
{
    match_round round(m, r);
    {
        world_guard guard(world_lock);
        round.set_up_field();
    }
    // In lockstep no server thread closes the last round's connections: they
    // go before this round's bots come, which then find the same free slots.
    if (m.lockstep)
        close_clients_that_must_go();
    if (!m.record.empty() && !field_recording_start(round_record_path(m, r).c_str())) {
        log_line("quorvane match: round %d cannot be recorded; the match ends\n", r);
        return false;
    }
    log_line("match: round %d of %d\n", r, m.rounds);
    round_bots bots(m, r, round_time(0));
    const uint32_t first_tick = tick.load();
    long ticks_run = 0;
    timer_cadence cadence;
    for (;;) {
        timer_clock::duration period{};
        if (m.lockstep)
            tick.store(tick.load() + 1);
        else
            period = timer_tick(m.tick_rate);
        bool last_team = false, cell_taken = false;
        {
            world_guard guard(world_lock);
            field_frame_locked();
            round.watch();
            last_team = round.one_team_left();
            cell_taken = m.maze && birth_cell_taken();
        }
        ticks_run = static_cast<long>(tick.load() - first_tick);
        bots.after_frame(round, cell_taken, round_time(ticks_run));
        if (ticks_run >= m.ticks || (m.until_one_team && last_team) || !bots.any_left())
            break;
        if (m.lockstep)
            count_cut_turns(round, lockstep_turn(std::chrono::milliseconds(m.turn_timeout_ms)));
        else
            std::this_thread::sleep_for(cadence.delay_to_next_call(period));
    }
    result.round = r;
    result.ticks = ticks_run;
    std::vector<bool> playing(m.bots.size(), false);
    {
        world_guard guard(world_lock);
        result.bots = round.tallies();
        for (const client& c : clients)
            if (const int b = c.sock >= 0 && c.tid >= 0 ? round.bot_of_turtle(c.tid) : -1; b >= 0)
                playing[static_cast<size_t>(b)] = true;
    }
    bots.finish(round, playing, result.bots);
    field_recording_stop();
    rank_bots(result.bots);
    return true;
}

} // namespace

int match_run(const char* match_file)
{
    match_plan m;
    std::string error;
    if (!match_plan_read(match_file, m, error)) {
        log_line("quorvane match: %s: %s\n", match_file, error.c_str());
        return 1;
    }
    settings.headless = true;
    settings.tick_rate = m.tick_rate;
    settings.lockstep = m.lockstep;
    settings.turn_timeout_ms = m.turn_timeout_ms;
    settings.names_fixed = true;
    if (!bot_codes_make(m)) {
        log_line("quorvane match: no random bytes for the bots' codes\n");
        return 1;
    }
    // Held open from here on by the listeners that take them: no other
    // program can take them meanwhile, and no two are the same.
    settings.turtle_port = tcp_listener_reserve();
    settings.web_port = tcp_listener_reserve();
    settings.script_port = tcp_listener_reserve();
    if (!settings.turtle_port || !settings.web_port || !settings.script_port) {
        log_line("quorvane match: no free ports for the field\n");
        return 1;
    }
    if (mkdir(m.logs.c_str(), 0755) != 0 && errno != EEXIST) {
        log_line("quorvane match: cannot make the folder %s for the bots' logs: %s\n", m.logs.c_str(),
                 std::strerror(errno));
        return 1;
    }
    at_quick_exit(interrupted);
    signals_exit_status(1);
    start_turtle_server();
    start_web_servers();
    start_signal_thread();
    log_line("match: %s, %d round%s; the field is on port %d, to watch: http://127.0.0.1:%d/\n", match_file,
             m.rounds, m.rounds == 1 ? "" : "s", settings.turtle_port, settings.web_port);
    std::vector<round_result> rounds;
    for (int r = 1; r <= m.rounds; r++) {
        round_result result;
        if (!play_round(m, r, result)) {
            finished = true;
            return 1;
        }
        rounds.push_back(result);
    }
    const std::vector<bot_result> total = match_totals(rounds);
    std::fputs(results_table(rounds, total).c_str(), stdout);
    // Whole or not at all: a tournament takes a results file as a match done.
    const std::string results = match_results_path(match_file);
    const bool written = write_file_atomically(results, results_json(describe_match(m), rounds, total), error);
    finished = true;
    if (!written) {
        log_line("quorvane match: %s\n", error.c_str());
        return 1;
    }
    log_line("match: results in %s\n", results.c_str());
    return 0;
}
