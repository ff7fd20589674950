// Start-up of the web viewer. Both ports share one set of workers, and so
// one cap on open connections; the script port shares the viewer port's
// private mode and HTTP code, only its router differs.
#include "web/web_server.h"

#include "core/log.h"
#include "core/settings.h"
#include "web/http_listener.h"
#include "web/http_workers.h"
#include "web/routing.h"
#include "web/script_server.h"
#include "web/viewer_page.h"

#include <sched.h>

#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>

namespace {

void start_listener(int port, router route, bool essential, http_workers& workers)
{
    try {
        std::thread(httpd, port, route, essential, std::ref(workers)).detach();
    } catch (const std::system_error&) {
        log_line("start_web_servers(): cannot start the listener for port %d\n", port);
    }
}

// The CPUs this process may run on: more workers than those only take turns.
int usable_cpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

} // namespace

void start_web_servers()
{
    load_script_base_url();
    // Serves for the life of the process, so it is never freed.
    static http_workers* workers = new http_workers(settings.max_browsers, settings.max_browsers_per_address);
    workers->start(std::min(HTTP_THREADS_MAX, usable_cpus()));
    start_listener(settings.web_port, route_request, true, *workers);
    start_listener(settings.script_port, route_script_request, false, *workers);
}
