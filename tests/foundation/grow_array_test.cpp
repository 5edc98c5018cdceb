/*
 * Fixes the contract of GrowArray through its public fields: a new array holds a non-null block
 * with count and capacity zero, and Grow(n) adds n to count, reallocating once count reaches
 * capacity and sizing the block by policy. At(i) extends the array to i + 1 elements and hands
 * back the slot, and Append stores one element. Bad sizes return 1 or null and leave the array
 * untouched.
 */
#include "foundation/grow_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The capacities after each of n appends of one element to an empty array.
std::vector<unsigned> capacitiesWhileAppending(unsigned policy, int n) {
    // Default policy 0 is kept unless the caller sets one, so each case starts from an empty array
    // under its own policy.
    GrowArray<int> array;
    array.policy = policy;
    std::vector<unsigned> capacities;
    for (int i = 0; i < n; ++i) {
        // Grow returns 0 on success and has already raised count, so the new element sits at count
        // - 1.
        EXPECT_EQ(array.Grow(1), 0);
        array.data[array.count - 1] = i;
        capacities.push_back(array.capacity);
    }
    // Values written before later reallocations must have been carried into each new block.
    for (int i = 0; i < n; ++i) EXPECT_EQ(array.data[i], i) << "element kept over growth";
    return capacities;
}

TEST(GrowArray, ANewArrayIsEmptyWithABlock) {
    GrowArray<int> array;
    EXPECT_NE(array.data, nullptr);
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.capacity, 0u);
    EXPECT_EQ(array.flag, 1u);
    EXPECT_EQ(array.policy, 0u);
}

// Capacity jumps whenever count reaches it: doubling gives count 1 → 2, count 2 → 4, count 4 → 8;
// half gives count 2 → 3, count 3 → 4, count 6 → 9.
TEST(GrowArray, GrowthPolicies) {
    struct Case {
        unsigned policy;
        std::vector<unsigned> capacities;
    };
    const Case cases[] = {
        {kGrowExact, {1, 2, 3, 4, 5, 6, 7, 8}}, {kGrowOneMore, {2, 3, 4, 5, 6, 7, 8, 9}},
        {kGrowHalf, {1, 3, 4, 6, 6, 9, 9, 9}},  {kGrowDouble, {2, 4, 4, 8, 8, 8, 8, 16}},
        {7, {1, 2, 3, 4, 5, 6, 7, 8}},  // no owner stores it; it must not shrink below count
    };
    for (const Case& c : cases)
        EXPECT_EQ(capacitiesWhileAppending(c.policy, 8), c.capacities) << "policy " << c.policy;
}

TEST(GrowArray, ReachingTheCapacityReallocatesEvenWhenGrowingByZero) {
    GrowArray<int> array;
    // Under the exact policy Grow(3) on an empty array leaves count equal to capacity, both 3.
    ASSERT_EQ(array.Grow(3), 0);
    EXPECT_EQ(array.capacity, 3u);
    int* before = array.data;
    // Count already equals capacity, so even a zero-length grow moves to a new block of the same
    // size.
    ASSERT_EQ(array.Grow(0), 0);
    EXPECT_NE(array.data, before);
    EXPECT_EQ(array.count, 3u);
    EXPECT_EQ(array.capacity, 3u);

    GrowArray<int> doubling;
    doubling.policy = kGrowDouble;
    ASSERT_EQ(doubling.Grow(3), 0);  // capacity 6
    before = doubling.data;
    ASSERT_EQ(doubling.Grow(2), 0);  // 5 < 6: no reallocation
    EXPECT_EQ(doubling.data, before);
    EXPECT_EQ(doubling.capacity, 6u);
}

TEST(GrowArray, AtExtendsTheArrayAndRefusesNegativeIndices) {
    GrowArray<int> array;
    // Index 5 on an empty array grows count to 6 and, with the exact policy, capacity to 6.
    int* slot = array.At(5);
    ASSERT_NE(slot, nullptr);
    *slot = 42;
    EXPECT_EQ(array.count, 6u);
    EXPECT_EQ(array.capacity, 6u);
    EXPECT_EQ(array.data[5], 42);
    // An index below count returns the existing slot without growing.
    EXPECT_EQ(array.At(2), &array.data[2]);
    EXPECT_EQ(array.count, 6u);

    GrowArray<int> doubling;
    doubling.policy = kGrowDouble;
    ASSERT_NE(doubling.At(0), nullptr);
    EXPECT_EQ(doubling.capacity, 2u);

    EXPECT_EQ(array.At(-1), nullptr);
    EXPECT_EQ(array.At(INT64_MIN), nullptr);
    EXPECT_EQ(array.count, 6u);
}

TEST(GrowArray, SizesBeyondWhatFitsAreRefusedAndLeaveTheArrayAsItWas) {
    GrowArray<int> array;
    ASSERT_EQ(array.Grow(2), 0);
    array.data[0] = 7;
    int* before = array.data;
    // Adding UINT32_MAX to count 2 cannot fit in the 32-bit count, so Grow refuses with 1.
    EXPECT_EQ(array.Grow(UINT32_MAX), 1);
    EXPECT_EQ(array.At(int64_t(UINT32_MAX) + 5), nullptr);
    EXPECT_EQ(array.At(INT64_MAX), nullptr);
    EXPECT_EQ(array.count, 2u);
    EXPECT_EQ(array.data, before);
    EXPECT_EQ(array.data[0], 7);
}

TEST(GrowArray, ElementsWithTheirOwnAssignmentSurviveGrowth) {
    GrowArray<std::string> array;
    // std::string has its own copy and assignment, so this checks that growth moves elements by
    // assignment and not by raw bytes.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(array.Append("element number " + std::to_string(i)), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(array.data[i], "element number " + std::to_string(i));
}

// The array owns only its block of pointers, so destroying it leaves the pointees to the caller.
TEST(GrowArray, DestroyingAnArrayOfPointersLeavesTheObjectsAlive) {
    static int destroyed = 0;
    struct Counted {
        ~Counted() { ++destroyed; }
    };
    Counted* kept = new Counted;
    {
        GrowArray<Counted*> array;
        array.Append(kept);
    }
    EXPECT_EQ(destroyed, 0);
    delete kept;
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
