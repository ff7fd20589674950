// The kept JSON snapshots: every request shares the bytes kept while the
// world and the tick stand still, a change of the world is in the next
// request's bytes, and the entity tag changes with the bytes and only then.
#include "web/snapshot_cache.h"

#include "core/world_lock.h"
#include "world_fixture.h"

#include "sim/coins.h"
#include "web/json_documents.h"

namespace {

class snapshot_cache_test : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        tick = 1000;
        coins_reset();
        place(0, 10, 10);
    }
};

TEST_F(snapshot_cache_test, the_same_world_shares_the_same_bytes_and_tag)
{
    const document first = snapshot_document(snapshot::coins);
    const document again = snapshot_document(snapshot::coins);
    EXPECT_EQ(first.data().data(), again.data().data()); // shared, not built again
    EXPECT_EQ(first.etag, again.etag);
    EXPECT_EQ(first.data(), "[]");
    EXPECT_NE(first.etag, snapshot_document(snapshot::walls).etag); // each document its own tags
}

TEST_F(snapshot_cache_test, a_change_of_the_world_is_in_the_next_bytes_with_a_new_tag)
{
    const document before = snapshot_document(snapshot::coins);
    {
        world_guard changing(world_lock);
        ASSERT_EQ(coin_place_random(), 0);
    }
    const document after = snapshot_document(snapshot::coins);
    EXPECT_EQ(after.data(), std::string(coins_json(field_now()).data()));
    EXPECT_NE(after.data(), before.data());
    EXPECT_NE(after.etag, before.etag);
}

TEST_F(snapshot_cache_test, new_key_with_the_same_bytes_keeps_the_tag)
{
    const document coins = snapshot_document(snapshot::coins);
    const document turtles = snapshot_document(snapshot::turtles);
    { world_guard nothing_changed(world_lock); }
    tick = 1001; // the turtles carry the tick, the coins do not
    const document coins_later = snapshot_document(snapshot::coins);
    const document turtles_later = snapshot_document(snapshot::turtles);
    EXPECT_EQ(coins_later.etag, coins.etag);
    EXPECT_NE(turtles_later.etag, turtles.etag);
    EXPECT_NE(turtles_later.data().find("\"time\":1001"), std::string::npos);
}

} // namespace
