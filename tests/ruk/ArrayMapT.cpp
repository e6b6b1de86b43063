#include "ruk/arraymap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Controls = ruk::Array<int>;
using Map = ruk::ArrayMap<std::int32_t, Controls>;

std::vector<std::int32_t> keysOf(const Map& map)
{
    std::vector<std::int32_t> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    return keys;
}

} // namespace

TEST(ArrayMapT, InsertsKeepKeysSortedAndValuesWithTheirKeys)
{
    struct Case
    {
        std::vector<std::int32_t> inserted;
        std::vector<std::int32_t> sorted;
    };
    const Case cases[] = {
        {{124}, {124}},
        {{124, 100, 110}, {100, 110, 124}},
        {{3, 2, 1, 0, -1}, {-1, 0, 1, 2, 3}},
        {{5, 5, 1, 5}, {1, 5}},
    };
    for (const Case& c : cases)
    {
        Map map;
        for (std::int32_t key : c.inserted)
            map.findOrInsert(key).elementAt(0) = key * 10; // each value remembers its key
        EXPECT_EQ(keysOf(map), c.sorted);
        for (const auto& entry : map)
        {
            ASSERT_EQ(entry.value.count(), 1u);
            EXPECT_EQ(entry.value[0], entry.key * 10);
            EXPECT_EQ(entry.value.growthStep(), 32u);
        }
    }
}

TEST(ArrayMapT, LookingUpAnExistingKeyInsertsNothing)
{
    Map map;
    Controls& first = map.findOrInsert(100);
    EXPECT_EQ(map.findPosition(100), 0u); // the first insert went to position 0
    first.elementAt(0) = 1;
    Controls& again = map.findOrInsert(100);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(map.count(), 1u);
    EXPECT_EQ(again.count(), 1u);
    EXPECT_EQ(map.find(7), nullptr);
    EXPECT_EQ(map.count(), 1u);
}

TEST(ArrayMapT, FindPositionGivesThePlaceOfAKeyOrWhereItWouldGo)
{
    Map map;
    for (std::int32_t key : {10, 20, 30})
        map.findOrInsert(key);
    struct Case
    {
        std::int32_t key;
        std::size_t position;
        bool present;
    };
    const Case cases[] = {{5, 0, false},  {10, 0, true}, {15, 1, false}, {20, 1, true},
                          {25, 2, false}, {30, 2, true}, {35, 3, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(map.findPosition(c.key), c.position) << c.key;
        EXPECT_EQ(map.contains(c.key), c.present) << c.key;
    }
    EXPECT_EQ(Map().findPosition(1), 0u);
}

TEST(ArrayMapT, ManyInsertsMoveEntriesWithoutLosingValues)
{
    Map map;
    for (std::int32_t i = 0; i < 500; ++i)
    {
        const std::int32_t key = (i * 7919) % 500; // every key once, scrambled
        Controls& value = map.findOrInsert(key);
        for (int k = 0; k < 40; ++k) // more than one growth step of storage
            value.elementAt(value.count()) = key;
    }
    ASSERT_EQ(map.count(), 500u);
    for (std::size_t i = 0; i < map.count(); ++i)
    {
        const auto& entry = map.entryAt(i);
        ASSERT_EQ(entry.key, static_cast<std::int32_t>(i));
        ASSERT_EQ(entry.value.count(), 40u);
        EXPECT_EQ(entry.value[39], entry.key);
    }
}

TEST(ArrayMapT, InsertAtCopiesTheEntryEvenWhenItIsOneOfItsOwn)
{
    Map map;
    map.findOrInsert(1).elementAt(0) = 11;
    map.findOrInsert(3).elementAt(0) = 33;
    Map::Entry entry = map.entryAt(0);
    entry.key = 2;
    map.insertAt(1, entry);
    EXPECT_EQ(keysOf(map), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(map.entryAt(1).value[0], 11);
    EXPECT_EQ(entry.value[0], 11); // a copy went in; the argument is untouched

    map.insertAt(0, map.entryAt(2)); // the argument lives in the map being changed
    EXPECT_EQ(map.entryAt(0).key, 3);
    EXPECT_EQ(map.entryAt(0).value[0], 33);
    EXPECT_EQ(map.entryAt(3).value[0], 33);

    EXPECT_THROW(map.insertAt(map.count() + 1, entry), ruk::IndexError);
    EXPECT_EQ(map.count(), 4u);
}
