// The floor picture for the web viewer: the version that changes exactly when
// the published pixels do, and /floor's PNG (decoded again here with libpng)
// with the rows turned top first and the version as its entity tag; the fine
// floor beside it, drawn only once asked for; the card faces cut from the card
// sheet.
#include "core/floor_image.h"

#include "assets/card_sheet.h"
#include "web/card_faces.h"
#include "web/floor_document.h"
#include "web/routing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // rows top first
};

decoded decode_png(std::string_view file, int format, int channels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    decoded d;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return d;
    image.format = static_cast<png_uint_32>(format);
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.pixels.resize(std::size_t(d.width) * std::size_t(d.height) * std::size_t(channels));
    if (!png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr))
        d.pixels.clear();
    return d;
}

// A floor picture, rows bottom first: `colour` everywhere but the first
// texel (the south-west corner), which is pure blue.
std::vector<uint8_t> floor_picture(uint8_t colour)
{
    std::vector<uint8_t> rgb(FLOOR_IMAGE_BYTES, colour);
    rgb[0] = 0;
    rgb[1] = 0;
    rgb[2] = 255;
    return rgb;
}

TEST(FloorImage, VersionChangesExactlyWhenThePixelsDo)
{
    floor_image_publish(floor_picture(10).data());
    const uint64_t first = floor_image_version();
    EXPECT_GT(first, 0u);
    floor_image_publish(floor_picture(10).data());
    EXPECT_EQ(floor_image_version(), first);
    floor_image_publish(floor_picture(11).data());
    EXPECT_EQ(floor_image_version(), first + 1);
    std::vector<uint8_t> copy(FLOOR_IMAGE_BYTES);
    EXPECT_EQ(floor_image_copy(copy.data()), first + 1);
    EXPECT_EQ(copy, floor_picture(11));
}

TEST(FloorImage, ReadBackAtMostEveryIntervalAndTheLastChangeAlways)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point t0 = clock::now() + std::chrono::hours(1); // past any earlier test's
    const auto later = [&](std::chrono::milliseconds d) { return t0 + d; };
    const std::chrono::milliseconds step = FLOOR_READBACK_INTERVAL / 4;
    EXPECT_TRUE(floor_readback_due(true, t0));
    EXPECT_FALSE(floor_readback_due(false, later(step)));    // nothing changed
    EXPECT_FALSE(floor_readback_due(true, later(2 * step))); // too soon: kept for later
    EXPECT_FALSE(floor_readback_due(false, later(3 * step)));
    EXPECT_TRUE(floor_readback_due(false, later(4 * step))); // the kept change
    EXPECT_FALSE(floor_readback_due(false, later(20 * step)));
    EXPECT_TRUE(floor_readback_due(true, later(21 * step)));
}

TEST(FloorDocument, PngTopRowFirstTaggedByVersion)
{
    floor_image_publish(floor_picture(20).data());
    std::optional<document> d = floor_document();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->kind, doc_kind::png);
    decoded png = decode_png(d->data(), PNG_FORMAT_RGB, 3);
    ASSERT_EQ(png.width, FLOOR_IMAGE_SIZE);
    ASSERT_EQ(png.height, FLOOR_IMAGE_SIZE);
    ASSERT_FALSE(png.pixels.empty());
    // The south-west corner is the first pixel of the last row.
    const std::size_t last_row = std::size_t(FLOOR_IMAGE_SIZE - 1) * FLOOR_IMAGE_SIZE * 3;
    EXPECT_EQ(std::vector<uint8_t>(png.pixels.begin() + last_row, png.pixels.begin() + last_row + 4),
              (std::vector<uint8_t>{0, 0, 255, 20}));
    EXPECT_EQ(png.pixels[0], 20);

    const std::string tag = d->etag;
    EXPECT_EQ(tag.front(), '"');
    EXPECT_EQ(tag.back(), '"');
    std::optional<document> again = floor_document();
    EXPECT_EQ(again->etag, tag);
    EXPECT_EQ(again->data().data(), d->data().data()); // one encoding, shared
    floor_image_publish(floor_picture(20).data());
    EXPECT_EQ(floor_document()->etag, tag);
    floor_image_publish(floor_picture(21).data());
    std::optional<document> changed = floor_document();
    EXPECT_NE(changed->etag, tag);
    EXPECT_EQ(decode_png(changed->data(), PNG_FORMAT_RGB, 3).pixels[0], 21);
}

TEST(FloorDocument, TheFineFloorIsAskedForByItsQueryAndServedBesideTheFloor)
{
    const auto now = std::chrono::steady_clock::now();
    floor_image_publish(floor_picture(30).data());
    // Nobody has asked: the display draws no fine floor. The first to ask
    // gets the floor, while the display draws the fine floor from now on.
    EXPECT_FALSE(fine_floor_wanted(now));
    std::optional<document> first = route_request({"GET /floor?scale=4 HTTP/1.1"});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->etag, floor_document()->etag);
    EXPECT_TRUE(fine_floor_wanted(std::chrono::steady_clock::now()));
    EXPECT_FALSE(fine_floor_wanted(std::chrono::steady_clock::now() + FINE_FLOOR_PATIENCE));
    std::vector<uint8_t> fine(floor_image_bytes(FINE_FLOOR_SCALE), 7);
    floor_image_publish(fine.data(), FINE_FLOOR_SCALE);
    std::optional<document> d = route_request({"GET /alice/floor?scale=4 HTTP/1.1"});
    ASSERT_TRUE(d.has_value());
    decoded png = decode_png(d->data(), PNG_FORMAT_RGB, 3);
    EXPECT_EQ(png.width, FLOOR_IMAGE_SIZE * FINE_FLOOR_SCALE);
    EXPECT_EQ(png.pixels[0], 7);
    // Each its own version and tag (the fine floor's say so, so that no
    // version number of one is taken for the other's); another query is
    // the floor itself.
    EXPECT_NE(d->etag, floor_document()->etag);
    EXPECT_NE(d->etag.find("-f"), std::string::npos) << d->etag;
    std::optional<document> other = route_request({"GET /floor?scale=2 HTTP/1.1"});
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->etag, floor_document()->etag);
    EXPECT_EQ(decode_png(other->data(), PNG_FORMAT_RGB, 3).width, FLOOR_IMAGE_SIZE);
}

TEST(CardFaces, EachCardIsItsCellTopRowFirst)
{
    for (long n : {1L, 40L, 53L}) {
        std::optional<document> d = card_face_document(n);
        ASSERT_TRUE(d.has_value()) << n;
        EXPECT_EQ(d->kind, doc_kind::png);
        decoded png = decode_png(d->data(), PNG_FORMAT_RGBA, 4);
        ASSERT_EQ(png.width, CARD_WIDTH) << n;
        ASSERT_EQ(png.height, CARD_HEIGHT) << n;
        // The face's top row is the cell's top row on the sheet.
        const uint8_t* sheet = card_sheet();
        const int x0 = card_cell_x(static_cast<int>(n - 1));
        const int y0 = card_cell_y(static_cast<int>(n - 1));
        for (int y : {0, 51, CARD_HEIGHT - 1})
            EXPECT_EQ(std::memcmp(png.pixels.data() + std::size_t(y) * CARD_WIDTH * 4,
                                  sheet + (std::size_t(y0 + y) * CARD_SHEET_WIDTH + std::size_t(x0)) * 4,
                                  CARD_WIDTH * 4),
                      0)
                << n << " row " << y;
    }
    for (long n : {0L, 54L, -1L})
        EXPECT_FALSE(card_face_document(n).has_value()) << n;
}

} // namespace
