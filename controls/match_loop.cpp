// The match (see match_loop.h).
#include "controls/match_loop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "controls/timer_cadence.h"
#include "core/field_source.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/signals.h"
#include "core/world_lock.h"
#include "match/bot_process.h"
#include "match/match_results.h"
#include "match/match_round.h"
#include "match/match_spec.h"
#include "record/field_recording.h"
#include "server/turtle_server.h"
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

// A match ended by SIGTERM or SIGINT stops its bots and did not run to its end.
void interrupted()
{
    if (finished)
        return;
    bots_lock.lock(); // held until the end: the match's thread starts no bot more
    stop_bots();
    log_line("match: interrupted; no results\n");
    log_flush();
    std::_Exit(1);
}

// A TCP port that nothing listens on now.
int free_port()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string bot_status(const bot_process& p, bool started, bool connected, std::string& detail)
{
    if (!started)
        return "crashed";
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

round_result play_round(const match_spec& m, int r)
{
    match_round round(m, r);
    {
        world_guard guard(world_lock);
        round.set_up_field();
    }
    if (!m.record.empty())
        field_recording_start(round_record_path(m, r).c_str());
    log_line("match: round %d of %d\n", r, m.rounds);
    std::vector<std::string> start_errors(m.bots.size());
    std::vector<bool> started(m.bots.size(), false);
    std::unique_lock<std::mutex> bots(bots_lock);
    running.assign(m.bots.size(), bot_process{});
    for (size_t b = 0; b < m.bots.size(); b++) {
        started[b] = bot_start(m.bots[b], settings.turtle_port, running[b], start_errors[b]);
        if (!started[b])
            log_line("match: bot %s cannot start: %s\n", m.bots[b].name.c_str(), start_errors[b].c_str());
    }
    bots.unlock();
    const uint32_t first_tick = tick.load();
    long ticks_run = 0;
    timer_cadence cadence;
    for (;;) {
        const timer_clock::duration period = timer_tick(m.tick_rate);
        bool last_team = false;
        {
            world_guard guard(world_lock);
            frame_source->view();
            frame_source->step(draw_ops{});
            round.watch();
            last_team = round.one_team_left();
        }
        ticks_run = static_cast<long>(tick.load() - first_tick);
        bots.lock();
        bool any_running = false;
        for (size_t b = 0; b < running.size(); b++) {
            const bool was_running = running[b].running;
            bot_poll(running[b]);
            if (was_running && running[b].exited)
                log_line("match: bot %s ended by itself (%s)\n", m.bots[b].name.c_str(),
                         bot_exit_text(running[b]).c_str());
            any_running = any_running || running[b].running;
        }
        bots.unlock();
        if (ticks_run >= m.ticks || (m.until_one_team && last_team) || !any_running)
            break;
        std::this_thread::sleep_for(cadence.delay_to_next_call(period));
    }
    bots.lock();
    stop_bots();
    std::vector<bot_process> ended = std::move(running);
    running.clear();
    bots.unlock();
    field_recording_stop();
    round_result result;
    result.round = r;
    result.ticks = ticks_run;
    {
        world_guard guard(world_lock);
        result.bots = round.tallies();
    }
    for (size_t b = 0; b < result.bots.size(); b++) {
        std::string detail = started[b] ? "" : "cannot start: " + start_errors[b];
        result.bots[b].status = bot_status(ended[b], started[b], round.ever_connected(static_cast<int>(b)), detail);
        result.bots[b].detail = detail;
    }
    rank_bots(result.bots);
    return result;
}

} // namespace

int match_run(const char* match_file)
{
    match_spec m;
    std::string error;
    if (!match_spec_read(match_file, m, error)) {
        log_line("quorvane match: %s: %s\n", match_file, error.c_str());
        return 1;
    }
    settings.headless = true;
    settings.tick_rate = m.tick_rate;
    settings.turtle_port = free_port();
    settings.web_port = free_port();
    settings.script_port = free_port();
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
    for (int r = 1; r <= m.rounds; r++)
        rounds.push_back(play_round(m, r));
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
    finished = true;
    return 0;
}
