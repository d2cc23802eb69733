// Line-start index: starts read back exactly across groups and blocks, the
// group range limit, Clear.
#include "platform/display/LineStarts.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

TEST(LineStarts, ReadsBackEveryStartAcrossGroupsAndBlocks)
{
    std::mt19937 random(99);
    LineStarts starts;
    std::vector<std::uint64_t> expected;
    // Past the first block of offsets, from a start beyond 32 bits; gaps of
    // 0 to 64 (the widest that always fits a group).
    std::uint64_t at = std::uint64_t{5} << 32;
    for (std::size_t i = 0; i < 70000 + LineStarts::kGroupLines; ++i) {
        at += random() % 65;
        starts.Add(at);
        expected.push_back(at);
    }
    ASSERT_EQ(starts.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(starts[i], expected[i]) << i;
    EXPECT_EQ(starts.Back(), expected.back());
    starts.Clear();
    EXPECT_TRUE(starts.Empty());
    starts.Add(7);
    EXPECT_EQ(starts[0], 7u);
}

TEST(LineStarts, StartTooFarFromItsGroupIsRefused)
{
    LineStarts starts;
    starts.Add(100);
    starts.Add(100 + 65535);
    EXPECT_THROW(starts.Add(100 + 65536), std::length_error);
    EXPECT_EQ(starts.Size(), 2u);
    EXPECT_EQ(starts.Back(), 100u + 65535);
}

} // namespace
