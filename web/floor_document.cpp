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

std::mutex encoder_lock;                               // one encoder at a time
std::atomic<std::shared_ptr<const encoded_floor>> latest; // replaced under encoder_lock

// Tells this run's versions from an earlier run's, which a browser or a proxy
// may still hold.
const uint64_t RUN_ID =
    static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());

std::string floor_etag(uint64_t version)
{
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"%llx-%llu\"", static_cast<unsigned long long>(RUN_ID),
                  static_cast<unsigned long long>(version));
    return tag;
}

// The newest picture encoded; none when libpng failed.
std::shared_ptr<const encoded_floor> encode_newest()
{
    std::vector<uint8_t> pixels(FLOOR_IMAGE_BYTES);
    auto made = std::make_shared<encoded_floor>();
    made->version = floor_image_copy(pixels.data());
    made->png = std::make_shared<const std::string>(
        png_encode(pixels.data(), FLOOR_IMAGE_SIZE, FLOOR_IMAGE_SIZE, 3, true));
    made->etag = floor_etag(made->version);
    return made->png->empty() ? nullptr : made;
}

// An encoding at least as new as `wanted`; none when libpng failed.
std::shared_ptr<const encoded_floor> encoded(uint64_t wanted)
{
    std::shared_ptr<const encoded_floor> kept = latest.load();
    if (kept && kept->version >= wanted)
        return kept;
    std::lock_guard<std::mutex> held(encoder_lock);
    kept = latest.load();
    if (kept && kept->version >= wanted)
        return kept;
    kept = encode_newest();
    if (kept)
        latest.store(kept);
    return kept;
}

} // namespace

std::optional<document> floor_document()
{
    const uint64_t wanted = floor_image_version();
    if (wanted == 0)
        return std::nullopt;
    std::shared_ptr<const encoded_floor> floor = encoded(wanted);
    if (!floor)
        return std::nullopt;
    return shared_document(doc_kind::png, floor->png, floor->etag);
}
