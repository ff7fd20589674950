// Start-up of the two web listeners. The script port shares the viewer port's
// private mode and HTTP code; only its router differs.
#include "web/web_server.h"

#include "core/log.h"
#include "core/settings.h"
#include "web/http_server.h"
#include "web/routing.h"
#include "web/script_server.h"
#include "web/viewer_page.h"

#include <system_error>
#include <thread>

namespace {

void start_listener(int port, router route, bool essential)
{
    try {
        std::thread(httpd, port, route, essential).detach();
    } catch (const std::system_error&) {
        log_line("start_web_servers(): cannot start the listener for port %d\n", port);
    }
}

} // namespace

void start_web_servers()
{
    load_script_base_url();
    start_listener(settings.web_port, route_request, true);
    start_listener(settings.script_port, route_script_request, false);
}
