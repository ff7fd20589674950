// The snapshots kept between requests (see snapshot_cache.h): one kept copy
// per document, its key the field's (web/field_for_documents.h), its tag
// marked per run.
#include "web/snapshot_cache.h"

#include "sim/scene_field.h"
#include "web/field_for_documents.h"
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

// One built snapshot and the key of the field it was built from.
struct kept_copy {
    field_key key{};
    std::shared_ptr<const std::string> bytes;
    std::string etag;
};

struct kept_snapshot {
    kept_snapshot(char letter, void (*taker)(frame_scene&), document (*builder)(const frame_scene&))
        : name(letter), take(taker), build(builder)
    {
    }

    char name; // tells the documents' tags apart
    void (*take)(frame_scene&);            // its part of the field
    document (*build)(const frame_scene&);

    // One request builds at a time; the others wait for it and share its bytes.
    std::mutex building;
    frame_scene part;     // under building
    uint64_t version = 0; // counts the different bytes kept; under building

    std::mutex latest_lock;
    std::shared_ptr<const kept_copy> latest; // under latest_lock
    std::atomic<uint64_t> replaced{0};       // counts the replacements of latest

    // With `building` held.
    std::shared_ptr<const kept_copy> rebuild(const std::shared_ptr<const kept_copy>& old)
    {
        auto made = std::make_shared<kept_copy>();
        made->key = field_part(take, part);
        std::string text = build(part).text;
        if (old && *old->bytes == text) { // a new key, the same bytes: the tag stays
            made->bytes = old->bytes;
            made->etag = old->etag;
        } else {
            made->bytes = std::make_shared<const std::string>(std::move(text));
            made->etag = "\"" + run_mark + "-" + name + std::to_string(++version) + "\"";
        }
        std::lock_guard<std::mutex> replacing(latest_lock);
        latest = made;
        replaced.fetch_add(1, std::memory_order_release);
        return made;
    }
};

constexpr std::size_t SNAPSHOTS = 4;

// In the order of the snapshot kinds.
std::array<kept_snapshot, SNAPSHOTS> kept = {
    kept_snapshot('t', scene_take_turtles, turtles_json), kept_snapshot('w', scene_take_walls, walls_json),
    kept_snapshot('c', scene_take_coins, coins_json), kept_snapshot('k', scene_take_cards, cards_json)};

// The latest copy of snapshot `k` as this thread last took it, taken again
// only when it has been replaced since: a crowd of browsers costs each web
// thread a look at a counter, and no lock.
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
    kept_snapshot& s = kept[k];
    std::shared_ptr<const kept_copy> copy = latest_copy(k);
    if (!copy || !(copy->key == field_key_now())) {
        std::lock_guard<std::mutex> held(s.building);
        // Built by the request this one waited for, it may be current now.
        copy = latest_copy(k);
        if (!copy || !(copy->key == field_key_now()))
            copy = s.rebuild(copy);
    }
    return shared_document(doc_kind::json, copy->bytes, copy->etag);
}
