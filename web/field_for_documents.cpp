// The field for the documents (see field_for_documents.h).
#include "web/field_for_documents.h"

#include "core/world_lock.h"
#include "web/published_field.h"
#include "web/replay_document.h"

namespace {

// The replay's frame: the takers read the world tables, so it is copied
// whole, the field without its marks.
field_key copy_published(frame_scene& out)
{
    published_read held;
    scene_copy_state(held.field(), out);
    return {held.publications(), 0};
}

} // namespace

field_key field_key_now()
{
    if (replay_plays())
        return {field_publications(), 0};
    return {world_changes.load(), tick.load()};
}

field_key field_part(void (*take)(frame_scene&), frame_scene& out)
{
    if (replay_plays())
        return copy_published(out);
    world_read_guard guard(world_lock);
    take(out);
    // Read with the copy: should the timer tick meanwhile, the next request
    // builds again rather than keep a stale tick.
    return {world_changes.load(), tick.load()};
}
