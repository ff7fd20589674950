#include "web/snapshot_cache.h"

#include "core/world.h"
#include "core/world_lock.h"
#include "web/json_documents.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Tells this run's tags from those of an earlier run, which a proxy may
// still hold: the versions start again at 1.
const std::string run_mark = [] {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x",
                  static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::string(hex);
}();

struct kept_snapshot {
    kept_snapshot(char letter, document (*builder)()) : name(letter), build(builder) {}

    char name; // tells the documents' tags apart
    document (*build)();
    uint64_t changes = 0; // world_changes when it was built
    uint32_t tick = 0;    // the turtles carry the tick
    std::shared_ptr<const std::string> bytes;
    uint64_t version = 0; // counts the different bytes kept
    std::string etag;

    bool current(uint32_t now) const { return bytes && changes == world_changes && tick == now; }

    void rebuild(uint32_t now)
    {
        std::string text = build().text;
        changes = world_changes;
        tick = now;
        if (bytes && *bytes == text)
            return; // a new key, the same bytes: the tag stays
        bytes = std::make_shared<const std::string>(std::move(text));
        version++;
        etag = "\"" + run_mark + "-" + name + std::to_string(version) + "\"";
    }
};

// In the order of the snapshot kinds; under the world lock.
std::array<kept_snapshot, 4> kept = {kept_snapshot('t', turtles_json), kept_snapshot('w', walls_json),
                                     kept_snapshot('c', coins_json), kept_snapshot('k', cards_json)};

} // namespace

document snapshot_document(snapshot which)
{
    world_read_guard guard(world_lock);
    kept_snapshot& k = kept[static_cast<std::size_t>(which)];
    // Read before building: should the timer tick meanwhile, the next
    // request builds again rather than keep a stale tick.
    const uint32_t now = tick.load();
    if (!k.current(now))
        k.rebuild(now);
    return shared_document(doc_kind::json, k.bytes, k.etag);
}
