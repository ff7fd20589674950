// The renderer's threads as batch threads (see renderer_scheduling.h). A
// policy that cannot be set changes nothing: it is a matter of latency only.
#include "core/renderer_scheduling.h"

#include <sched.h>

renderer_threads_start::renderer_threads_start()
{
    const sched_param none{};
    sched_setscheduler(0, SCHED_BATCH, &none);
}

renderer_threads_start::~renderer_threads_start()
{
    const sched_param none{};
    sched_setscheduler(0, SCHED_OTHER, &none);
}
