// The embedded sprites and battle floor: the texture copy's row order, each
// slot holding the picture its users expect, and the floor's colour range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "assets/embedded_pictures.h"
#include "assets/sprites.h"

namespace {

constexpr std::size_t ROW_BYTES = SPRITE_SIZE * 4;

uint8_t alpha(const uint8_t* image, int x, int row)
{
    return image[std::size_t(row) * ROW_BYTES + std::size_t(x) * 4 + 3];
}

TEST(Sprites, TextureCopyStartsWithTheBottomRow)
{
    for (int slot = 0; slot < SPRITE_SLOTS; ++slot) {
        std::array<uint8_t, SPRITE_BYTES> texels{};
        ASSERT_EQ(sprite_texels(slot, texels.data()), 0);
        const uint8_t* image = sprite_image(slot);
        for (std::size_t r = 0; r < SPRITE_SIZE; ++r)
            ASSERT_EQ(std::memcmp(texels.data() + (SPRITE_SIZE - 1 - r) * ROW_BYTES,
                                  image + r * ROW_BYTES, ROW_BYTES), 0)
                << "slot " << slot << " row " << r;
    }
}

TEST(Sprites, SlotsOutsideZeroToThreeAreRefused)
{
    std::array<uint8_t, SPRITE_BYTES> texels{};
    texels.fill(0xEE);
    EXPECT_EQ(sprite_image(-1), nullptr);
    EXPECT_EQ(sprite_image(SPRITE_SLOTS), nullptr);
    EXPECT_EQ(sprite_texels(SPRITE_SLOTS, texels.data()), -1);
    EXPECT_EQ(texels[0], 0xEE);
}

TEST(Sprites, EachSlotHoldsItsPicture)
{
    EXPECT_EQ(sprite_image(DONUT_SLOT), donut_image);
    EXPECT_EQ(sprite_image(STONE_SLOT), stone_image);
    EXPECT_EQ(sprite_image(COIN_SLOT), coin_image);
    EXPECT_EQ(sprite_image(BRUSH_SLOT), brush_image);

    const int mid = SPRITE_SIZE / 2;
    const int last = SPRITE_SIZE - 1;
    // doughnut: a hole, transparent corners, an opaque ring
    EXPECT_EQ(alpha(donut_image, mid, mid), 0);
    EXPECT_EQ(alpha(donut_image, 0, 0), 0);
    EXPECT_EQ(alpha(donut_image, last, last), 0);
    EXPECT_EQ(alpha(donut_image, mid, 5), 255);
    // stone: an opaque tile, darker at its edge than inside
    for (int i = 0; i < SPRITE_SIZE * SPRITE_SIZE; ++i)
        ASSERT_EQ(stone_image[i * 4 + 3], 255) << "texel " << i;
    const auto grey = [](int x, int row) {
        return stone_image[std::size_t(row) * ROW_BYTES + std::size_t(x) * 4];
    };
    int edge = 0, inner = 0;
    for (int i = 8; i < 24; ++i) {
        edge += grey(i, 0) + grey(0, i);
        inner += grey(i, 12) + grey(12, i);
    }
    EXPECT_LT(edge, inner);
    // coin: opaque face, transparent corners, golden (red over blue)
    EXPECT_EQ(alpha(coin_image, mid, mid), 255);
    EXPECT_EQ(alpha(coin_image, 0, 0), 0);
    EXPECT_EQ(alpha(coin_image, last, 0), 0);
    EXPECT_GT(coin_image[mid * ROW_BYTES + 4 * 4], coin_image[mid * ROW_BYTES + 4 * 4 + 2] + 80);
    // brush: white, strongest in the middle, a diagonal from the lower left to
    // the upper right, nothing in the other two corners
    EXPECT_EQ(alpha(brush_image, 0, 0), 0);
    EXPECT_EQ(alpha(brush_image, last, last), 0);
    EXPECT_GT(alpha(brush_image, mid, mid), 200);
    EXPECT_GT(alpha(brush_image, 8, 23), alpha(brush_image, 8, 8) + 50);
    EXPECT_GT(alpha(brush_image, 23, 8), alpha(brush_image, 23, 23) + 50);
    for (int i = 0; i < SPRITE_SIZE * SPRITE_SIZE; ++i)
        ASSERT_EQ(brush_image[i * 4], 255) << "texel " << i;
}

TEST(BattleFloor, DarkRedMottledStone)
{
    int lowest = 255, highest = 0;
    for (std::size_t i = 0; i < BATTLE_FLOOR_BYTES; i += 3) {
        const int red = battle_floor_image[i];
        ASSERT_LE(red, 89) << "pixel " << i / 3;
        ASSERT_LE(battle_floor_image[i + 1], 7) << "pixel " << i / 3;
        ASSERT_EQ(battle_floor_image[i + 2], 0) << "pixel " << i / 3;
        lowest = std::min(lowest, red);
        highest = std::max(highest, red);
    }
    EXPECT_GT(highest - lowest, 30); // mottled, not one flat colour
}

} // namespace
