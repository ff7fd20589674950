// How the bots of a maze round come onto the field. In a maze every new
// turtle is born in the one south-west cell, so bots that connected at once
// would be refused a turtle for want of room. They come one at a time: the
// next bot starts once the cell is free again (or after ENTRY_WAIT), and the
// bot after it once this one has a turtle on the field, has ended, or has
// had ENTRY_WAIT. A bot whose connection the field refused is stopped and
// started again, while its time lasts; one that never got a turtle after a
// refusal is reported as refused. Plain state, told what the field shows
// after each frame, so it is tested without processes or a clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

using entry_clock = std::chrono::steady_clock;

constexpr entry_clock::duration ENTRY_WAIT = std::chrono::seconds(5);
constexpr int ENTRY_TRIES = 5;

class bot_entry {
public:
    // `now`: when the round starts.
    bot_entry(size_t bots, entry_clock::time_point now, entry_clock::duration wait = ENTRY_WAIT);

    enum class action { none, start, stop };

    // What to do now with bot current(), told whether a turtle stands in the
    // birth cell, how many connections the field has refused so far, and
    // whether that bot has had a turtle on the field and whether it has ended.
    action step(entry_clock::time_point now, bool cell_taken, uint32_t refused, bool connected, bool ended);

    // The bot being let in; the number of bots once all have had their turn.
    size_t current() const { return bot; }
    bool all_in() const { return bot >= refusals.size(); }

    // The field refused a connection while the bot was being let in.
    bool was_refused(size_t b) const { return refusals[b]; }

private:
    const entry_clock::duration wait;
    std::vector<bool> refusals;
    size_t bot = 0;
    bool started = false;
    int tries = 0;
    uint32_t refused_before = 0;
    entry_clock::time_point turn_began, started_at;

    void next_bot(entry_clock::time_point now);
};
