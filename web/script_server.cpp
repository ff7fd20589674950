// Router of the script port: exactly the two script paths of the viewer page.
#include "web/script_server.h"

#include "web/routing.h"
#include "web/viewer_page.h"

#include <cstring>

std::optional<document> route_script_request(const http_request& request)
{
    target_buffer target;
    const char* path = request_path(request.line, target);
    const char* paths[SCRIPT_COUNT] = {VIEWER_SCRIPT_PATH, THREE_SCRIPT_PATH};
    for (int k = 0; k < SCRIPT_COUNT; k++)
        if (std::strcmp(path, paths[k] + 1) == 0) // the paths without their leading "/"
            return embedded_document(doc_kind::javascript, viewer_script_file(k));
    return std::nullopt;
}
