// The floor's kept marks: one owner's go and the others' stay in their
// order, byte for byte; past the limit the oldest go to the base layer.
#include "record/kept_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A piece of `owner` with no corners yet, its size told apart by `k`.
owned_marks bare(mark_owner owner, piece_kind kind, int k)
{
    owned_marks m;
    std::memset(&m, 0, sizeof m);
    m.owner = owner;
    m.marks.piece = kind;
    m.marks.piece_size = 1 + k % 4;
    return m;
}

// A line piece of `owner`, told apart by `k`; a label on every third.
owned_marks piece(mark_owner owner, int k)
{
    owned_marks m = bare(owner, piece_kind::line, k);
    m.marks.corner_count = 2;
    m.marks.corners[0] = {{k * 0.5, -k * 0.25}, {0.1, 0.2, 0.3}};
    m.marks.corners[1] = {{k * 0.5 + 3, 7.125}, {1, 0.5, 0}};
    if (k % 3 == 0) {
        m.marks.has_label = true;
        m.marks.label_at = {1.5, -2};
        m.marks.label_color = {0, 1, 0};
        std::snprintf(m.marks.label, sizeof m.marks.label, "mark %d", k);
    }
    return m;
}

std::vector<owned_marks> all_of(const kept_marks& kept)
{
    std::vector<owned_marks> seen;
    kept.visit([&seen](const owned_marks& m) { seen.push_back(m); });
    return seen;
}

bool same(const owned_marks& a, const owned_marks& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(kept_marks, one_owners_marks_go_and_the_others_stay_in_order)
{
    const mark_owner alice{3, 1}, alice_before{3, 0}, bob{4, 7};
    kept_marks kept;
    std::vector<owned_marks> expected;
    for (int k = 0; k < 12000; k++) { // two chunks and more
        const mark_owner o = k % 3 == 0 ? alice : k % 3 == 1 ? bob : alice_before;
        kept.add(piece(o, k));
        if (o != alice)
            expected.push_back(piece(o, k));
    }
    EXPECT_EQ(kept.size(), 12000u);
    EXPECT_GT(kept.bytes_held(), KEPT_CHUNK_BYTES);
    const mark_owner gone[] = {alice, {9, 9}};
    tile_set uncovered;
    EXPECT_EQ(kept.erase(gone, uncovered), 4000u);
    const std::vector<owned_marks> seen = all_of(kept);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++)
        ASSERT_TRUE(same(seen[i], expected[i])) << i; // the slot's earlier turtle keeps its own
    EXPECT_EQ(kept.erase(gone, uncovered), 0u);
    kept.clear();
    EXPECT_EQ(kept.size(), 0u);
    EXPECT_TRUE(all_of(kept).empty());
}

TEST(kept_marks, past_the_limit_the_oldest_tenth_is_merged_away)
{
    kept_marks kept(100);
    const mark_owner o{0, 0};
    for (int k = 0; k < 100; k++)
        kept.add(piece(o, k));
    EXPECT_FALSE(kept.merge_oldest([](const owned_marks&) { FAIL(); }));
    kept.add(piece(o, 100));
    std::vector<owned_marks> merged;
    EXPECT_TRUE(kept.merge_oldest([&merged](const owned_marks& m) { merged.push_back(m); }));
    ASSERT_EQ(merged.size(), 10u);
    for (std::size_t k = 0; k < merged.size(); k++)
        EXPECT_TRUE(same(merged[k], piece(o, static_cast<int>(k)))) << k;
    const std::vector<owned_marks> left = all_of(kept);
    ASSERT_EQ(left.size(), 91u);
    EXPECT_TRUE(same(left.front(), piece(o, 10)));
    EXPECT_TRUE(same(left.back(), piece(o, 100)));
    // Merged marks are nobody's: erasing their owner takes only the kept ones.
    const mark_owner gone[] = {o};
    tile_set uncovered;
    EXPECT_EQ(kept.erase(gone, uncovered), 91u);
}

namespace {

// A dot of `owner` at field point (x, y), told apart by `k`.
owned_marks dot(mark_owner owner, double x, double y, int k)
{
    owned_marks m = bare(owner, piece_kind::point, k);
    m.marks.corner_count = 1;
    m.marks.corners[0] = {{x, y}, {0, 0, 1}};
    return m;
}

} // namespace

// Each owner draws dots along a track of its own across the floor, taking
// turns, so that every chunk holds marks of all of them.
TEST(kept_marks, an_erase_uncovers_the_erased_marks_tiles_and_a_visit_of_them_reads_what_can_touch_them)
{
    const mark_owner owners[] = {{0, 0}, {1, 0}, {2, 5}};
    kept_marks kept;
    std::vector<owned_marks> all;
    for (int k = 0; k < 30000; k++) {
        const int o = k % 3;
        // Owner 0 on the bottom row, 1 on a column, 2 near the middle.
        const double t = (k / 3) % 500 - 250.0;
        const owned_marks m = o == 0 ? dot(owners[0], t, -250, k) : o == 1 ? dot(owners[1], -240, t, k)
                                                                            : dot(owners[2], t / 20, t / 20, k);
        kept.add(m);
        all.push_back(m);
    }
    tile_set uncovered;
    const mark_owner gone[] = {owners[2]};
    EXPECT_EQ(kept.erase(gone, uncovered), 10000u);
    tile_set expected;
    for (const owned_marks& m : all)
        if (m.owner == owners[2])
            tile_set_add(expected, mark_box(m.marks));
    EXPECT_EQ(uncovered, expected);
    EXPECT_FALSE(uncovered.test(0)); // the corner tile, where only the others drew

    // The bottom left corner: the others' marks there, in their order, and no others.
    const floor_box corner = {0, 0, 12, 12};
    std::vector<owned_marks> seen;
    kept.visit_touching(corner, [&seen](const owned_marks& m) { seen.push_back(m); });
    std::vector<owned_marks> touching;
    for (const owned_marks& m : all)
        if (m.owner != owners[2] && boxes_meet(corner, mark_box(m.marks)))
            touching.push_back(m);
    ASSERT_EQ(seen.size(), touching.size());
    ASSERT_GT(seen.size(), 0u);
    for (size_t i = 0; i < seen.size(); i++)
        ASSERT_TRUE(same(seen[i], touching[i])) << i;
    // New marks go on after an erase in every chunk.
    kept.add(dot(owners[0], -255, -255, 1));
    seen.clear();
    kept.visit_touching(corner, [&seen](const owned_marks& m) { seen.push_back(m); });
    EXPECT_EQ(seen.size(), touching.size() + 1);
}
