// The bots of a match round (see round_bots.h).
#include "app/round_bots.h"

#include <mutex>
#include <thread>

#include "core/log.h"
#include "core/settings.h"
#include "server/admission.h"
#include "server/lockstep_turn.h"

namespace {

// The bots of the round under way. The match's thread holds bots_lock
// whenever it starts, polls or stops them, so that a match ended by a signal
// stops exactly the bots that run, and none is started after.
std::vector<bot_process> running;
// Not recursive: start() lets go of it before its wait calls poll(), which takes it again.
std::mutex bots_lock;

// How often a bot that is coming in is looked at while the field waits for it.
constexpr std::chrono::milliseconds ENTRY_POLL{10};

// Takes no lock itself: both callers, bots_stop_all and finish, already hold bots_lock.
void stop_running()
{
    for (bot_process& p : running)
        bot_stop(p);
}

// What became of a bot in the round.
std::string bot_status(const bot_process& p, bool started, bool connected, bool refused, std::string& detail)
{
    if (!started)
        return "crashed";
    // A refusal counts only while the bot has never connected; one that got in on a later try is
    // judged by its exit.
    if (!connected && refused) {
        detail = "the field had no room for its turtle";
        if (p.exited)
            detail += "; " + bot_exit_text(p);
        return "refused";
    }
    // Tested before the connection: a bot that exits with code 3 without connecting is "crashed",
    // while one that exits with 0 is "never connected".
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

} // namespace

void bots_stop_all()
{
    bots_lock.lock(); // held until the end: the match's thread starts no bot more
    stop_running();
}

// One entry per bot up front, so index b means the same bot in running and plan.bots. In a maze
// nothing starts here: let_in does it later.
round_bots::round_bots(const match_plan& m, int r, entry_clock::time_point now)
    : plan(m), round(r), entry(m.bots.size(), now), tried(m.bots.size(), false), started(m.bots.size(), false),
      start_errors(m.bots.size())
{
    {
        std::lock_guard<std::mutex> hold(bots_lock);
        running.assign(m.bots.size(), bot_process{});
    }
    if (!plan.maze)
        for (size_t b = 0; b < plan.bots.size(); b++)
            start(b);
}

void round_bots::start(size_t b)
{
    {
        std::lock_guard<std::mutex> hold(bots_lock);
        // Set even when the start fails, so finish can tell a failed start from a turn that never
        // came.
        tried[b] = true;
        started[b] =
            bot_start(plan.bots[b], settings.turtle_port, bot_log_path(plan, round, b), running[b], start_errors[b]);
    }
    if (!started[b]) {
        log_line("match: bot %s cannot start: %s\n", plan.bots[b].name.c_str(), start_errors[b].c_str());
        return;
    }
    if (!settings.lockstep)
        return;
    // Real time rather than the round's clock, which in lockstep counts frames: none runs during
    // this wait, so that clock would stand still and the limit never come.
    const entry_clock::time_point given_up = entry_clock::now() + ENTRY_WAIT;
    // A signal's exit handler may stop the bots meanwhile: their state is
    // read under the bots' lock only.
    while (entry_clock::now() < given_up && !lockstep_wait_for_connection(ENTRY_POLL))
        if (!poll(b))
            return;
}

bool round_bots::poll(size_t b)
{
    std::lock_guard<std::mutex> hold(bots_lock);
    const bool was_running = running[b].running;
    bot_poll(running[b]);
    if (was_running && running[b].exited)
        log_line("match: bot %s ended by itself (%s)\n", plan.bots[b].name.c_str(),
                 bot_exit_text(running[b]).c_str());
    return running[b].running;
}

void round_bots::after_frame(const match_round& round, bool cell_taken, entry_clock::time_point now)
{
    if (plan.maze)
        let_in(round, cell_taken, now);
    for (size_t b = 0; b < running.size(); b++)
        poll(b);
}

bool round_bots::any_left() const
{
    std::lock_guard<std::mutex> hold(bots_lock);
    // A bot still waiting for the maze keeps the round going even with no process running and no
    // client connected.
    bool any = (plan.maze && !entry.all_in()) || (settings.lockstep && client_count > 0);
    for (const bot_process& p : running)
        any = any || (!settings.lockstep && p.running);
    return any;
}

void round_bots::finish(const match_round& round, const std::vector<bool>& playing, std::vector<bot_result>& results)
{
    // One deadline for all the bots, not one each: if the first takes 700 ms to end, the rest
    // share the 300 left.
    const entry_clock::time_point given_up = entry_clock::now() + EXIT_GRACE;
    for (size_t b = 0; settings.lockstep && b < running.size(); b++)
        while (!playing[b] && running[b].running && entry_clock::now() < given_up) {
            poll(b);
            std::this_thread::sleep_for(ENTRY_POLL);
        }
    std::vector<bot_process> ended;
    {
        std::lock_guard<std::mutex> hold(bots_lock);
        stop_running();
        // Taken out under the lock, so that a signal from here on finds no bots to stop a second
        // time.
        ended = std::move(running);
        running.clear();
    }
    // The results must still be in the order of plan.bots, as b indexes both; play_round ranks
    // them only afterwards.
    for (size_t b = 0; b < results.size(); b++) {
        if (!tried[b]) {
            results[b].status = "never connected";
            results[b].detail = "the round ended before its turn to enter the maze";
            continue;
        }
        std::string detail = started[b] ? "" : CANNOT_START + start_errors[b];
        const bool refused = plan.maze && entry.was_refused(b);
        bot_process as_seen = ended[b];
        // With its exit cleared, a bot that connected comes out as "ok" even though stop_running
        // has just ended it.
        if (settings.lockstep && playing[b])
            as_seen = {as_seen.pid, false, false, 0, 0};
        results[b].status = bot_status(as_seen, started[b], round.ever_connected(static_cast<int>(b)), refused, detail);
        results[b].detail = detail;
    }
}

void round_bots::let_in(const match_round& round, bool cell_taken, entry_clock::time_point now)
{
    const size_t b = entry.current();
    if (entry.all_in())
        return;
    const bool connected = round.ever_connected(static_cast<int>(b));
    // Without tried[b], a bot not yet started, whose entry is still blank, could pass for one that
    // has ended.
    const bool ended = tried[b] && !running[b].running;
    switch (entry.step(now, cell_taken, connections_refused.load(), connected, ended)) {
    case bot_entry::action::start:
        start(b);
        break;
    case bot_entry::action::stop: {
        log_line("match: bot %s was refused a turtle (no room in the maze's birth cell); it starts again\n",
                 plan.bots[b].name.c_str());
        std::lock_guard<std::mutex> hold(bots_lock);
        // Only stopped here: it runs again when a later step returns start, which fills running[b]
        // anew.
        bot_stop(running[b]);
        break;
    }
    case bot_entry::action::none:
        break;
    }
}
