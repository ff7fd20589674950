#include "web/snapshot_cache.h"

#include "core/world.h"
#include "core/world_lock.h"
#include "web/json_documents.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

struct kept_snapshot {
    explicit kept_snapshot(document (*builder)()) : build(builder) {}

    document (*build)();
    bool valid = false;
    uint64_t changes = 0; // world_changes when it was built
    uint32_t tick = 0;    // the turtles carry the tick
    std::string text;
};

// In the order of the snapshot kinds; under the world lock.
std::array<kept_snapshot, 4> kept = {kept_snapshot(turtles_json), kept_snapshot(walls_json), kept_snapshot(coins_json),
                                     kept_snapshot(cards_json)};

} // namespace

document snapshot_document(snapshot which)
{
    world_read_guard guard(world_lock);
    kept_snapshot& k = kept[static_cast<std::size_t>(which)];
    // Read before building: should the timer tick meanwhile, the next
    // request builds again rather than keep a stale tick.
    const uint32_t now = tick.load();
    if (!k.valid || k.changes != world_changes || k.tick != now) {
        k.text = k.build().text;
        k.valid = true;
        k.changes = world_changes;
        k.tick = now;
    }
    return owned_document(doc_kind::json, k.text);
}
