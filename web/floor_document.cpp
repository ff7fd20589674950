// The encoded floor (see floor_document.h). One encoder at a time: a request
// that waited for another's encoding takes its result when it is at least as
// new as the picture the request found on arrival, so a crowd of browsers
// polling a floor that changes every frame costs one encoding at a time, not
// one each.
#include "web/floor_document.h"

#include "core/floor_image.h"
#include "web/png_encode.h"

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
};

std::mutex encoder_lock;
encoded_floor latest; // under encoder_lock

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

encoded_floor encode_latest()
{
    std::vector<uint8_t> pixels(FLOOR_IMAGE_BYTES);
    encoded_floor made;
    made.version = floor_image_copy(pixels.data());
    made.png = std::make_shared<const std::string>(
        png_encode(pixels.data(), FLOOR_IMAGE_SIZE, FLOOR_IMAGE_SIZE, 3, true));
    return made;
}

} // namespace

std::optional<document> floor_document()
{
    const uint64_t wanted = floor_image_version();
    if (wanted == 0)
        return std::nullopt;
    std::lock_guard<std::mutex> held(encoder_lock);
    if (latest.version < wanted) {
        encoded_floor made = encode_latest();
        if (made.png->empty())
            return std::nullopt;
        latest = std::move(made);
    }
    return shared_document(doc_kind::png, latest.png, floor_etag(latest.version));
}
