// The snapshots kept between requests (see snapshot_cache.h): one kept copy
// per document, its key the change count and the tick, its tag marked per run.
#include "web/snapshot_cache.h"

#include "core/world.h"
#include "core/world_lock.h"
#include "web/json_documents.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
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

// One built snapshot and the key it was built for.
struct kept_copy {
    uint64_t changes = 0; // world_changes when it was built
    uint32_t tick = 0;    // the turtles carry the tick
    std::shared_ptr<const std::string> bytes;
    std::string etag;

    bool current(uint32_t now) const { return changes == world_changes.load() && tick == now; }
};

struct kept_snapshot {
    kept_snapshot(char letter, document (*builder)()) : name(letter), build(builder) {}

    char name; // tells the documents' tags apart
    document (*build)();
    uint64_t version = 0; // counts the different bytes kept; under the world lock

    std::mutex latest_lock;
    std::shared_ptr<const kept_copy> latest; // under latest_lock
    std::atomic<uint64_t> replaced{0};       // counts the replacements of latest

    // Under the world lock.
    std::shared_ptr<const kept_copy> rebuild(const std::shared_ptr<const kept_copy>& old, uint32_t now)
    {
        auto made = std::make_shared<kept_copy>();
        made->changes = world_changes.load();
        made->tick = now;
        std::string text = build().text;
        if (old && *old->bytes == text) { // a new key, the same bytes: the tag stays
            made->bytes = old->bytes;
            made->etag = old->etag;
        } else {
            made->bytes = std::make_shared<const std::string>(std::move(text));
            made->etag = "\"" + run_mark + "-" + name + std::to_string(++version) + "\"";
        }
        std::lock_guard<std::mutex> held(latest_lock);
        latest = made;
        replaced.fetch_add(1, std::memory_order_release);
        return made;
    }
};

constexpr std::size_t SNAPSHOTS = 4;

// In the order of the snapshot kinds.
std::array<kept_snapshot, SNAPSHOTS> kept = {kept_snapshot('t', turtles_json), kept_snapshot('w', walls_json),
                                             kept_snapshot('c', coins_json), kept_snapshot('k', cards_json)};

// The latest copy of snapshot `k` as this thread last took it, taken again
// only when it has been replaced since: a crowd of browsers costs each web
// thread a look at a counter, and neither the world lock nor another lock.
std::shared_ptr<const kept_copy> latest_copy(std::size_t k)
{
    struct taken {
        uint64_t replaced = 0;
        std::shared_ptr<const kept_copy> copy;
    };
    thread_local std::array<taken, SNAPSHOTS> mine;
    kept_snapshot& s = kept[k];
    if (mine[k].replaced != s.replaced.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> held(s.latest_lock);
        mine[k].copy = s.latest;
        mine[k].replaced = s.replaced.load(std::memory_order_relaxed);
    }
    return mine[k].copy;
}

} // namespace

document snapshot_document(snapshot which)
{
    const auto k = static_cast<std::size_t>(which);
    std::shared_ptr<const kept_copy> copy = latest_copy(k);
    if (!copy || !copy->current(tick.load())) {
        world_read_guard guard(world_lock);
        // Read before building: should the timer tick meanwhile, the next
        // request builds again rather than keep a stale tick.
        const uint32_t now = tick.load();
        copy = latest_copy(k);
        if (!copy || !copy->current(now))
            copy = kept[k].rebuild(copy, now);
    }
    return shared_document(doc_kind::json, copy->bytes, copy->etag);
}
