// The encoded floor (see floor_document.h). A poll of an unchanged floor only
// looks at the kept encoding, without a lock. One encoder at a time: a
// request that waited for another's encoding takes its result when it is at
// least as new as the picture the request found on arrival, so a crowd of
// browsers polling a floor that changes every frame costs one encoding at a
// time, not one each.
#include "web/floor_document.h"

#include "core/floor_image.h"
#include "web/png_encode.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct encoded_floor {
    uint64_t version = 0;
    std::shared_ptr<const std::string> png;
    std::string etag;
};

// Per scale: one encoder at a time, and the latest encoding (replaced under
// the encoder's lock).
struct floor_encodings {
    std::mutex encoder_lock;
    std::atomic<std::shared_ptr<const encoded_floor>> latest;
};
floor_encodings normal, fine;

floor_encodings& encodings(int scale)
{
    return scale == FINE_FLOOR_SCALE ? fine : normal;
}

// Tells this run's versions from an earlier run's, which a browser or a proxy
// may still hold.
const uint64_t RUN_ID =
    static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());

// The fine floor's versions count apart from the floor's: its tags say "f".
std::string floor_etag(uint64_t version, int scale)
{
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"%llx-%s%llu\"", static_cast<unsigned long long>(RUN_ID),
                  scale == FINE_FLOOR_SCALE ? "f" : "", static_cast<unsigned long long>(version));
    return tag;
}

// The newest picture at `scale` encoded; none when libpng failed.
std::shared_ptr<const encoded_floor> encode_newest(int scale)
{
    std::vector<uint8_t> pixels(floor_image_bytes(scale));
    auto made = std::make_shared<encoded_floor>();
    made->version = floor_image_copy(pixels.data(), scale);
    const int size = floor_image_size(scale);
    made->png = std::make_shared<const std::string>(png_encode(pixels.data(), size, size, 3, true));
    made->etag = floor_etag(made->version, scale);
    return made->png->empty() ? nullptr : made;
}

// An encoding at `scale` at least as new as `wanted`; none when libpng failed.
std::shared_ptr<const encoded_floor> encoded(uint64_t wanted, int scale)
{
    floor_encodings& e = encodings(scale);
    std::shared_ptr<const encoded_floor> kept = e.latest.load();
    if (kept && kept->version >= wanted)
        return kept;
    std::lock_guard<std::mutex> held(e.encoder_lock);
    kept = e.latest.load();
    if (kept && kept->version >= wanted)
        return kept;
    kept = encode_newest(scale);
    if (kept)
        e.latest.store(kept);
    return kept;
}

} // namespace

std::optional<document> floor_document(int scale)
{
    if (scale == FINE_FLOOR_SCALE)
        fine_floor_asked(std::chrono::steady_clock::now());
    const uint64_t wanted = floor_image_version(scale);
    // Until the display has drawn the fine floor, the floor stands in for it.
    if (wanted == 0)
        return scale == FINE_FLOOR_SCALE ? floor_document() : std::nullopt;
    std::shared_ptr<const encoded_floor> floor = encoded(wanted, scale);
    if (!floor)
        return std::nullopt;
    return shared_document(doc_kind::png, floor->png, floor->etag);
}
