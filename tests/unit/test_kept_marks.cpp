// The floor's kept marks: one owner's go and the others' stay in their
// order, byte for byte; past the limit the oldest go to the base layer.
#include "record/kept_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A line piece of `owner`, told apart by `k`; a label on every third.
owned_marks piece(mark_owner owner, int k)
{
    owned_marks m;
    std::memset(&m, 0, sizeof m);
    m.owner = owner;
    m.marks.piece = piece_kind::line;
    m.marks.piece_size = 1 + k % 4;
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
    EXPECT_EQ(kept.erase(gone), 4000u);
    const std::vector<owned_marks> seen = all_of(kept);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++)
        ASSERT_TRUE(same(seen[i], expected[i])) << i; // the slot's earlier turtle keeps its own
    EXPECT_EQ(kept.erase(gone), 0u);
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
    EXPECT_EQ(kept.erase(gone), 91u);
}
