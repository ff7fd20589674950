// The timer's clock work (see timer_cadence.h).
#include "app/timer_cadence.h"

#include "app/field_source.h"
#include "core/settings.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "sim/lifecycle.h"

#include <algorithm>

timer_clock::duration timer_tick(int tick_rate)
{
    const timer_clock::duration active = std::chrono::nanoseconds(std::chrono::seconds(1)) / tick_rate;
    // A replay sets the tick of each frame it shows, and shows them at the
    // active rate whatever the field holds.
    if (!frame_source().advances_tick)
        return active;
    tick.store(tick.load() + 1);
    int ordinary;
    {
        // The flags are written by the server thread.
        world_guard guard(world_lock);
        ordinary = ordinary_turtle_count();
    }
    return ordinary >= 1 ? active : active * IDLE_RATE_DIVISOR;
}

namespace {
// A late call is made up while no more than this behind: at a thousand ticks
// a second the scheduler's delays on a busy machine (a millisecond or two)
// cost 2 to 6 per cent of the ticks when the cadence started afresh after a
// single period. At the window's rate this is one period, as before.
constexpr timer_clock::duration CATCH_UP_LIMIT = std::chrono::milliseconds(10);
} // namespace

timer_clock::duration timer_cadence::delay_to_next_call(timer_clock::duration period)
{
    const timer_clock::time_point now = timer_clock::now();
    next_due += period;
    const timer_clock::duration made_up = std::max(period, CATCH_UP_LIMIT);
    if (period != current_period || next_due < now - made_up || next_due > now + 2 * period)
        next_due = now + period;
    current_period = period;
    return next_due > now ? next_due - now : timer_clock::duration::zero();
}
