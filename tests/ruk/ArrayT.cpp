#include "ruk/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using ruk::Array;

namespace {

constexpr std::size_t kHuge = static_cast<std::size_t>(-1);

Array<int> filled(int count)
{
    Array<int> array;
    for (int i = 0; i < count; ++i)
        array.elementAt(array.count()) = i;
    return array;
}

} // namespace

TEST(ArrayT, GrowthPolicyGivesTheDocumentedCapacities)
{
    struct Case
    {
        std::size_t growthStep;
        std::size_t n;
        std::size_t capacity;
    };
    const Case cases[] = {
        {32, 0, 32},       {32, 1, 32},    {32, 31, 32},     {32, 32, 64},
        {32, 33, 64},      {32, 300, 333}, {32, 1000, 1125}, {100, 1, 100},
        {200, 1000, 1200}, {8, 1, 32}, // below 32 the step is 32 anyway
    };
    for (const Case& c : cases)
    {
        Array<int> array(c.growthStep);
        array.resize(c.n);
        EXPECT_EQ(array.capacity(), c.capacity) << c.growthStep << " " << c.n;
        EXPECT_EQ(array.count(), 0u);
    }
}

TEST(ArrayT, AppendingGrowsRarelyAndKeepsElements)
{
    Array<int> array;
    array.elementAt(0) = 0;
    EXPECT_EQ(array.capacity(), 32u);
    for (int i = 1; i < 32; ++i)
        array.elementAt(array.count()) = i;
    EXPECT_EQ(array.capacity(), 32u);
    array.elementAt(32) = 32;
    EXPECT_EQ(array.capacity(), 64u);

    int reallocations = 0;
    std::size_t capacity = array.capacity();
    for (int i = 33; i < 10000; ++i)
    {
        array.elementAt(array.count()) = i;
        if (array.capacity() != capacity)
        {
            ++reallocations;
            capacity = array.capacity();
        }
    }
    EXPECT_LT(reallocations, 40);
    ASSERT_EQ(array.count(), 10000u);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(array[static_cast<std::size_t>(i)], i);
}

TEST(ArrayT, CreateElementsAndElementAtExtendTheCount)
{
    Array<int> array;
    EXPECT_EQ(array.createElements(0), 0u);
    EXPECT_EQ(array.capacity(), 0u); // n = 0 changes nothing
    EXPECT_EQ(array.createElements(5), 0u);
    EXPECT_EQ(array.createElements(3), 5u);
    EXPECT_EQ(array.count(), 8u);
    EXPECT_EQ(array.createElements(0), 8u);

    array.elementAt(40) = 7;
    EXPECT_EQ(array.count(), 41u);
    EXPECT_EQ(array.capacity(), 64u);
    EXPECT_EQ(array[20], 0); // storage elements are constructed
    array.elementAt(3) = 1;  // inside the count: the count stays
    EXPECT_EQ(array.count(), 41u);
}

TEST(ArrayT, ShrinkingKeepsTheFirstElements)
{
    Array<int> array = filled(100);
    array.resize(10);
    EXPECT_EQ(array.capacity(), 32u);
    ASSERT_EQ(array.count(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(array[static_cast<std::size_t>(i)], i);
}

TEST(ArrayT, CopyAssignmentCopiesElementsAndGrowthStep)
{
    Array<std::string> source(100);
    source.elementAt(0) = "a";
    source.elementAt(1) = "b";
    Array<std::string> target;
    target.elementAt(0) = "old";
    target = source;
    ASSERT_EQ(target.count(), 2u);
    EXPECT_EQ(target[0], "a");
    EXPECT_EQ(target[1], "b");
    EXPECT_EQ(target.growthStep(), 100u);
    EXPECT_EQ(target.capacity(), 100u);
    target[0] = "changed";
    EXPECT_EQ(source[0], "a");

    const Array<std::string>& same = target;
    target = same;
    EXPECT_EQ(target.count(), 2u);

    target = Array<std::string>();
    EXPECT_EQ(target.count(), 0u);
    EXPECT_EQ(target.capacity(), 0u);
}

TEST(ArrayT, MovingTakesTheStorageAndLeavesTheSourceEmpty)
{
    Array<int> source(100);
    source.elementAt(0) = 1;
    Array<int> target = std::move(source);
    EXPECT_EQ(target.count(), 1u);
    EXPECT_EQ(target.growthStep(), 100u);
    EXPECT_EQ(source.count(), 0u);
    EXPECT_EQ(source.capacity(), 0u);
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.growthStep(), 32u);
}

TEST(ArrayT, StorageThatCannotBeHadThrowsAndKeepsTheContents)
{
    struct Case
    {
        const char* what;
        void (*grow)(Array<std::uint64_t>&);
    };
    const Case cases[] = {
        {"resize beyond size_t", [](Array<std::uint64_t>& a) { a.resize(kHuge); }},
        {"bytes beyond size_t", [](Array<std::uint64_t>& a) { a.resize(kHuge / 8); }},
        {"refused by the allocator", [](Array<std::uint64_t>& a) { a.resize(kHuge / 64); }},
        {"createElements", [](Array<std::uint64_t>& a) { a.createElements(kHuge); }},
        {"elementAt", [](Array<std::uint64_t>& a) { a.elementAt(kHuge); }},
        {"elementAt far", [](Array<std::uint64_t>& a) { a.elementAt(kHuge / 16); }},
    };
    for (const Case& c : cases)
    {
        Array<std::uint64_t> array;
        array.elementAt(0) = 11;
        array.elementAt(1) = 22;
        EXPECT_THROW(c.grow(array), ruk::AllocError) << c.what;
        ASSERT_EQ(array.count(), 2u) << c.what;
        EXPECT_EQ(array.capacity(), 32u) << c.what;
        EXPECT_EQ(array[0], 11u);
        EXPECT_EQ(array[1], 22u);
    }
}
