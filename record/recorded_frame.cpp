// The blank state and the recorded form of floor marks (see recorded_frame.h).
#include "record/recorded_frame.h"

#include <cstring>

void blank_frame(recorded_frame& f)
{
    // Zero alone is not blank here: a coin slot off the field has ord -1, and the card order
    // starts as 0, 1, 2 and so on.
    std::memset(&f, 0, sizeof f);
    for (recorded_coin& c : f.coins)
        c.ord = -1;
    for (int i = 0; i < MAX_CARD; i++)
        f.card_order[i] = i;
}

// The mark and draw tables and their counts in `to` stay as they were, so a caller must not read
// them as belonging to `from`.
void copy_state(const recorded_frame& from, recorded_frame& to)
{
    to.tick = from.tick;
    to.time_us = from.time_us;
    to.dropped_before = from.dropped_before;
    to.repaint = from.repaint;
    to.modes = from.modes;
    to.turtle_count = from.turtle_count;
    to.turtles = from.turtles;
    to.wall_count = from.wall_count;
    to.walls = from.walls;
    to.coin_count = from.coin_count;
    to.coin_bank = from.coin_bank;
    to.coins = from.coins;
    to.cards = from.cards;
    to.card_order = from.card_order;
}

// The tid is set apart because marks_keep is not given it; marks_restore does not hand it back
// either, so replay_marks reads it from the record.
void marks_record(int tid, const floor_marks& in, recorded_marks& out)
{
    marks_keep(in, out);
    out.tid = tid;
}

void marks_restore(const recorded_marks& in, floor_marks& out)
{
    marks_redo(in, out);
}
