// Line-start index: starts read back exactly across groups and blocks, groups
// of long lines, the group range limit, Clear.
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

// Long lines (UTF-8, hidden escape sequences) widen their group's offsets:
// the starts still read back exactly, in that group and around it.
TEST(LineStarts, GroupsOfLongLinesReadBackExactly)
{
    std::mt19937 random(5);
    LineStarts starts;
    std::vector<std::uint64_t> expected;
    std::uint64_t at = 100;
    for (std::size_t i = 0; i < 5 * LineStarts::kGroupLines; ++i) {
        // Groups 1 and 3 hold long lines, from a line in their middle on.
        const std::size_t group = i / LineStarts::kGroupLines;
        const bool longLines = (group == 1 || group == 3) && i % LineStarts::kGroupLines > 300;
        at += longLines ? 200 + random() % 5000 : random() % 65;
        starts.Add(at);
        expected.push_back(at);
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(starts[i], expected[i]) << i;
}

TEST(LineStarts, StartMoreThan32BitsFromItsGroupIsRefused)
{
    LineStarts starts;
    starts.Add(100);
    starts.Add(100 + 65536);
    starts.Add(100 + std::uint64_t{UINT32_MAX});
    EXPECT_THROW(starts.Add(100 + std::uint64_t{UINT32_MAX} + 1), std::length_error);
    EXPECT_EQ(starts.Size(), 3u);
    EXPECT_EQ(starts[1], 100u + 65536);
    EXPECT_EQ(starts.Back(), 100 + std::uint64_t{UINT32_MAX});
}

} // namespace
