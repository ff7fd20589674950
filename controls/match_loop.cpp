// The match (see match_loop.h).
#include "controls/match_loop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/timer_cadence.h"
#include "core/field_source.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/signals.h"
#include "core/tcp_listener.h"
#include "core/world_lock.h"
#include "match/bot_entry.h"
#include "match/bot_process.h"
#include "match/match_results.h"
#include "match/match_round.h"
#include "match/match_plan.h"
#include "record/field_recording.h"
#include "server/connections.h"
#include "server/turtle_server.h"
#include "sim/lifecycle.h"
#include "web/web_server.h"

namespace {

// The bots of the round under way. The match's thread holds bots_lock
// whenever it starts, polls or stops them, so that a match ended by a signal
// stops exactly the bots that run, and none is started after.
std::vector<bot_process> running;
std::mutex bots_lock;
std::atomic<bool> finished{false};

void stop_bots()
{
    for (bot_process& p : running)
        bot_stop(p);
}

// A match ended by SIGTERM or SIGINT stops its bots, then ends the round's
// recording (within the writer's deadline), and did not run to its end.
void interrupted()
{
    if (finished)
        return;
    bots_lock.lock(); // held until the end: the match's thread starts no bot more
    stop_bots();
    field_recording_stop();
    log_line("match: interrupted; no results\n");
    log_flush();
    std::_Exit(1);
}

// What became of a bot in the round.
std::string bot_status(const bot_process& p, bool started, bool connected, bool refused, std::string& detail)
{
    if (!started)
        return "crashed";
    if (!connected && refused) {
        detail = "the field had no room for its turtle";
        if (p.exited)
            detail += "; " + bot_exit_text(p);
        return "refused";
    }
    if (p.exited && (p.exit_code != 0 || p.signal != 0)) {
        detail = bot_exit_text(p);
        return "crashed";
    }
    if (!connected) {
        if (p.exited)
            detail = bot_exit_text(p);
        return "never connected";
    }
    if (p.exited) {
        detail = bot_exit_text(p);
        return "exited";
    }
    return "ok";
}

// The bots of a round: started all at once on an open field, one at a time
// in a maze (match/bot_entry.h). Runs on the match's thread.
class round_bots {
public:
    explicit round_bots(const match_plan& m)
        : plan(m), entry(m.bots.size(), entry_clock::now()), tried(m.bots.size(), false),
          started(m.bots.size(), false), start_errors(m.bots.size())
    {
        std::lock_guard<std::mutex> hold(bots_lock);
        running.assign(m.bots.size(), bot_process{});
        if (!plan.maze)
            for (size_t b = 0; b < plan.bots.size(); b++)
                start(b);
    }

    // After each frame, with what the field showed in it.
    void after_frame(const match_round& round, bool cell_taken)
    {
        std::lock_guard<std::mutex> hold(bots_lock);
        if (plan.maze)
            let_in(round, cell_taken);
        for (size_t b = 0; b < running.size(); b++) {
            const bool was_running = running[b].running;
            bot_poll(running[b]);
            if (was_running && running[b].exited)
                log_line("match: bot %s ended by itself (%s)\n", plan.bots[b].name.c_str(),
                         bot_exit_text(running[b]).c_str());
        }
    }

    // Some bot still runs or is still to come.
    bool any_left() const
    {
        std::lock_guard<std::mutex> hold(bots_lock);
        bool any = plan.maze && !entry.all_in();
        for (const bot_process& p : running)
            any = any || p.running;
        return any;
    }

    // Stops them all; each one's status in the round.
    void finish(const match_round& round, std::vector<bot_result>& results)
    {
        std::vector<bot_process> ended;
        {
            std::lock_guard<std::mutex> hold(bots_lock);
            stop_bots();
            ended = std::move(running);
            running.clear();
        }
        for (size_t b = 0; b < results.size(); b++) {
            if (!tried[b]) {
                results[b].status = "never connected";
                results[b].detail = "the round ended before its turn to enter the maze";
                continue;
            }
            std::string detail = started[b] ? "" : "cannot start: " + start_errors[b];
            const bool refused = plan.maze && entry.was_refused(b);
            results[b].status =
                bot_status(ended[b], started[b], round.ever_connected(static_cast<int>(b)), refused, detail);
            results[b].detail = detail;
        }
    }

private:
    const match_plan& plan;
    bot_entry entry;
    std::vector<bool> tried, started;
    std::vector<std::string> start_errors;

    void start(size_t b)
    {
        tried[b] = true;
        started[b] = bot_start(plan.bots[b], settings.turtle_port, running[b], start_errors[b]);
        if (!started[b])
            log_line("match: bot %s cannot start: %s\n", plan.bots[b].name.c_str(), start_errors[b].c_str());
    }

    void let_in(const match_round& round, bool cell_taken)
    {
        const size_t b = entry.current();
        if (entry.all_in())
            return;
        const bool connected = round.ever_connected(static_cast<int>(b));
        const bool ended = tried[b] && !running[b].running;
        switch (entry.step(entry_clock::now(), cell_taken, connections_refused.load(), connected, ended)) {
        case bot_entry::action::start:
            start(b);
            break;
        case bot_entry::action::stop:
            log_line("match: bot %s was refused a turtle (no room in the maze's birth cell); it starts again\n",
                     plan.bots[b].name.c_str());
            bot_stop(running[b]);
            break;
        case bot_entry::action::none:
            break;
        }
    }
};

// One round; false when it cannot be recorded as the match file asks.
bool play_round(const match_plan& m, int r, round_result& result)
{
    match_round round(m, r);
    {
        world_guard guard(world_lock);
        round.set_up_field();
    }
    if (!m.record.empty() && !field_recording_start(round_record_path(m, r).c_str())) {
        log_line("quorvane match: round %d cannot be recorded; the match ends\n", r);
        return false;
    }
    log_line("match: round %d of %d\n", r, m.rounds);
    round_bots bots(m);
    const uint32_t first_tick = tick.load();
    long ticks_run = 0;
    timer_cadence cadence;
    for (;;) {
        const timer_clock::duration period = timer_tick(m.tick_rate);
        bool last_team = false, cell_taken = false;
        {
            world_guard guard(world_lock);
            frame_source->view();
            frame_source->step(draw_ops{});
            round.watch();
            last_team = round.one_team_left();
            cell_taken = m.maze && birth_cell_taken();
        }
        ticks_run = static_cast<long>(tick.load() - first_tick);
        bots.after_frame(round, cell_taken);
        if (ticks_run >= m.ticks || (m.until_one_team && last_team) || !bots.any_left())
            break;
        std::this_thread::sleep_for(cadence.delay_to_next_call(period));
    }
    result.round = r;
    result.ticks = ticks_run;
    {
        world_guard guard(world_lock);
        result.bots = round.tallies();
    }
    bots.finish(round, result.bots);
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
    // Held open from here on by the listeners that take them: no other
    // program can take them meanwhile, and no two are the same.
    settings.turtle_port = tcp_listener_reserve();
    settings.web_port = tcp_listener_reserve();
    settings.script_port = tcp_listener_reserve();
    if (!settings.turtle_port || !settings.web_port || !settings.script_port) {
        log_line("quorvane match: no free ports for the field\n");
        return 1;
    }
    at_quick_exit(interrupted);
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
    const std::string results = m.folder + "/results.json";
    std::ofstream out(results);
    out << results_json(rounds, total);
    out.close();
    finished = true;
    if (!out) {
        log_line("quorvane match: cannot write %s\n", results.c_str());
        return 1;
    }
    log_line("match: results in %s\n", results.c_str());
    return 0;
}
