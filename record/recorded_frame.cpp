// The blank state and the recorded form of floor marks (see recorded_frame.h).
#include "record/recorded_frame.h"

#include <cstring>

void blank_frame(recorded_frame& f)
{
    std::memset(&f, 0, sizeof f);
    for (recorded_coin& c : f.coins)
        c.ord = -1;
    for (int i = 0; i < MAX_CARD; i++)
        f.card_order[i] = i;
}

void marks_record(int tid, const floor_marks& in, recorded_marks& out)
{
    marks_keep(in, out);
    out.tid = tid;
}

void marks_restore(const recorded_marks& in, floor_marks& out)
{
    marks_redo(in, out);
}
