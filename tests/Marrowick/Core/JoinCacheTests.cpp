#include "Marrowick/Core/JoinCache.h"

#include <gtest/gtest.h>

using namespace Marrowick;

TEST(JoinCache, KeepsAnswersAndStartsOverWhenHalfFull)
{
    using Kind = JoinCache::Outcome::Kind;
    JoinCache cache;
    EXPECT_EQ(cache.find(JoinCache::loneKey(0x1F600)), nullptr);

    // A pair and a lone scalar that share their low bits stay apart.
    cache.insert(JoinCache::pairKey(0, 0x1F600), { Kind::separate, 0 });
    cache.insert(JoinCache::loneKey(0x1F600), { Kind::joined, 0x400001 });
    cache.insert(JoinCache::pairKey(-1, 0x301), { Kind::dropped, 0 });
    ASSERT_NE(cache.find(JoinCache::loneKey(0x1F600)), nullptr);
    EXPECT_EQ(*cache.find(JoinCache::loneKey(0x1F600)), (JoinCache::Outcome { Kind::joined, 0x400001 }));
    EXPECT_EQ(cache.find(JoinCache::pairKey(0, 0x1F600))->kind, Kind::separate);
    EXPECT_EQ(cache.find(JoinCache::pairKey(-1, 0x301))->kind, Kind::dropped);
    EXPECT_EQ(cache.find(JoinCache::pairKey(-1, 0x302)), nullptr);
    cache.insert(JoinCache::loneKey(0x1F600), { Kind::joined, 0x400002 });
    EXPECT_EQ(cache.find(JoinCache::loneKey(0x1F600))->code, 0x400002) << "a key is stored once";
    EXPECT_EQ(cache.size(), 3u);

    // Many distinct pairs: the table never holds more than half its slots, and what it holds
    // is still found.
    for (std::int32_t code = 0; code < 10000; ++code) {
        cache.insert(JoinCache::pairKey(code, 0x301), { Kind::joined, code + 1 });
        ASSERT_LE(cache.size(), JoinCache::capacity / 2);
        ASSERT_EQ(cache.find(JoinCache::pairKey(code, 0x301))->code, code + 1);
    }
    EXPECT_EQ(cache.find(JoinCache::pairKey(9998, 0x301))->code, 9999);
}
