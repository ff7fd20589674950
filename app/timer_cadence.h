// The timer's clock work, shared by the window's timer callback and the
// headless frame loop: one call adds 1 to the tick and picks the rate (the
// active rate while an ordinary turtle is alive, a tenth of it otherwise),
// and the calls keep a fixed cadence at that rate.
#pragma once

#include <chrono>

using timer_clock = std::chrono::steady_clock;

// tick + 1; the period to the next call: 1/tick_rate seconds while an
// ordinary turtle is alive, ten times that otherwise. During a replay the
// tick is the replay's: no tick is added, and the period is 1/tick_rate.
timer_clock::duration timer_tick(int tick_rate);

// Calls on a fixed cadence. Counting the period from the end of each call
// instead would add the caller's own time and the main loop's latency to
// every tick and slow the clock by a few per cent.
class timer_cadence {
public:
    // The time to wait from now to the next call, `period` after the last
    // one was due. A late call gets no wait, so the calls catch up; after a
    // stall of more than a period and 10 ms, or a change of period, the
    // cadence starts afresh from now.
    timer_clock::duration delay_to_next_call(timer_clock::duration period);

private:
    timer_clock::time_point next_due{};
    timer_clock::duration current_period{};
};
