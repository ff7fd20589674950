#include "web/snapshot_cache.h"

#include "core/world.h"
#include "core/world_lock.h"
#include "web/json_documents.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

struct kept_snapshot {
    bool valid = false;
    uint64_t changes = 0; // world_changes when it was built
    uint32_t tick = 0;    // the turtles carry the tick
    std::string text;
};

std::array<kept_snapshot, 3> kept; // under the world lock

document build(snapshot which)
{
    switch (which) {
    case snapshot::turtles:
        return turtles_json();
    case snapshot::walls:
        return walls_json();
    case snapshot::coins:
        break;
    }
    return coins_json();
}

} // namespace

document snapshot_document(snapshot which)
{
    world_read_guard guard(world_lock);
    kept_snapshot& k = kept[static_cast<std::size_t>(which)];
    // Read before building: should the timer tick meanwhile, the next
    // request builds again rather than keep a stale tick.
    const uint32_t now = tick.load();
    if (!k.valid || k.changes != world_changes || k.tick != now) {
        k.text = build(which).text;
        k.valid = true;
        k.changes = world_changes;
        k.tick = now;
    }
    return owned_document(doc_kind::json, k.text);
}
