// The headless lockstep loop (see lockstep_loop.h).
#include "app/lockstep_loop.h"

#include "app/headless_loop.h"
#include "core/settings.h"
#include "core/world.h"
#include "server/lockstep_turn.h"

// The tick moves before the frame and the clients' turns come after it, so one pass is one tick.
void lockstep_run(bool drawing)
{
    for (;;) {
        tick.store(tick.load() + 1);
        headless_frame(drawing);
        lockstep_turn(std::chrono::milliseconds(settings.turn_timeout_ms));
    }
}
