// The pen pieces kept between two frames (see trail_queue.h).
#include "sim/trail_queue.h"


#include "core/fixed_table.h"
#include "core/log.h"
#include "core/world.h"

namespace {

struct queued_marks {
    owned_marks marks;
    uint32_t repaints;   // floor_repaints when it was decided
};

struct trail_queue {
    int count;
    uint32_t dropped;    // since the queue was last taken
    fixed_table<queued_marks, TRAIL_QUEUE_SIZE> entries;
};

fixed_table<trail_queue, MAX_TURTLE> queues;
uint64_t dropped_total;
floor_marks undecided;   // a decision that finds the queue full
uint32_t clears_seen;    // world_clears when the queues were last emptied

// Turtle tid's queue; every queue is empty again after a world_clear.
trail_queue& queue_of(int tid)
{
    if (clears_seen != world_clears) {
        clears_seen = world_clears;
        for (trail_queue& q : queues) {
            q.count = 0;
            q.dropped = 0;
        }
    }
    return queues[tid];
}

} // namespace

void trail_catch_up(int tid)
{
    trail_queue& q = queue_of(tid);
    if (q.count == TRAIL_QUEUE_SIZE) {
        if (floor_marks_take(tid, undecided)) {
            q.dropped++;
            dropped_total++;
        }
        return;
    }
    queued_marks& e = q.entries[q.count];
    if (!floor_marks_take(tid, e.marks.marks))
        return;
    e.marks.owner = {tid, turtles[tid].generation};
    e.repaints = floor_repaints.load();
    q.count++;
}

void trail_queue_take(int tid, std::vector<owned_marks>& out, size_t most)
{
    trail_queue& q = queue_of(tid);
    const uint32_t repaints = floor_repaints.load();
    for (int i = 0; i < q.count && out.size() < most; i++)
        if (q.entries[i].repaints == repaints)
            out.push_back(q.entries[i].marks);
    if (q.dropped)
        log_line("trails: turtle %d made %u more pen pieces between two frames than the %d kept; "
                 "they are not drawn\n", tid, q.dropped, TRAIL_QUEUE_SIZE);
    q.count = 0;
    q.dropped = 0;
}

void trail_queue_forget(int tid)
{
    trail_queue& q = queue_of(tid);
    floor_marks_take(tid, undecided); // decided, with its world changes, and not kept
    q.count = 0;
    q.dropped = 0;
}

uint64_t trail_pieces_dropped()
{
    return dropped_total;
}
