// Letting the bots of a maze round in one at a time (see bot_entry.h).
#include "match/bot_entry.h"

// Works as a small state machine that the caller drives through step: it waits for the cell, asks
// for a start, then judges that try until next_bot hands the turn on.
bot_entry::bot_entry(size_t bots, entry_clock::time_point now, entry_clock::duration w)
    : wait(w), refusals(bots, false), turn_began(now)
{
}

void bot_entry::next_bot(entry_clock::time_point now)
{
    bot++;
    started = false;
    tries = 0;
    turn_began = now;
}

bot_entry::action bot_entry::step(entry_clock::time_point now, bool cell_taken, uint32_t refused, bool connected,
                                  bool ended)
{
    if (all_in())
        return action::none;
    const bool time_left = now - turn_began < wait;
    if (!started) {
        if (cell_taken && time_left)
            return action::none;
        started = true;
        tries++;
        // The count covers the whole round, so only a change since this start is held against this
        // bot.
        refused_before = refused;
        started_at = now;
        return action::start;
    }
    if (connected) {
        next_bot(now);
        return action::none;
    }
    if (refused != refused_before) {
        refusals[bot] = true;
        // With five tries allowed, the fifth refusal moves on to the next bot instead of stopping
        // this one again.
        if (tries < ENTRY_TRIES && time_left) {
            started = false;
            return action::stop;
        }
        next_bot(now);
        return action::none;
    }
    if (ended || now - started_at >= wait)
        next_bot(now);
    return action::none;
}
