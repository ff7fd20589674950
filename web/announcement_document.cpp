#include "web/announcement_document.h"

#include "core/announcement.h"
#include "core/json_text.h"
#include "core/steady_seconds.h"
#include "core/world_lock.h"

#include <string>

document announcement_document()
{
    std::string out = "{\"text\":\"";
    {
        world_read_guard guard(world_lock);
        append_json_escaped(out, announcement_shown(steady_seconds()));
    }
    out += "\"}";
    return tagged_by_content(owned_document(doc_kind::json, std::move(out)));
}
