// The stamps of queued device reads: each byte finds the read it came from,
// taken reads are dropped, and the ledger stays bounded.
#include "platform/serial/ReadStamps.h"

#include <gtest/gtest.h>

namespace {

TStamp At(std::int64_t n) { return {n, n * 1000}; }

TEST(ReadStamps, EachByteFindsTheReadItCameFrom)
{
    TReadStamps stamps;
    TStamp stamp;
    std::size_t left = 0;
    EXPECT_FALSE(stamps.Find(stamp, left));
    stamps.Note(3, At(1));
    stamps.Note(0, At(2));   // a read that queued nothing (only a break)
    stamps.Note(2, At(3));
    const struct {
        std::size_t take;
        std::int64_t stamp;
        std::size_t left;
    } steps[] = {{0, 1, 3}, {2, 1, 1}, {1, 3, 2}, {1, 3, 1}};
    for (const auto& step : steps) {
        stamps.Taken(step.take);
        ASSERT_TRUE(stamps.Find(stamp, left));
        EXPECT_EQ(stamp, At(step.stamp));
        EXPECT_EQ(left, step.left);
    }
    stamps.Taken(1);
    EXPECT_FALSE(stamps.Find(stamp, left));
}

TEST(ReadStamps, TakenReadsAreDroppedAndTooManyWaitingJoinTheLast)
{
    TReadStamps stamps;
    // Reads taken as they come never fill the ledger.
    for (std::size_t i = 0; i < 2 * TReadStamps::kMaxReads; ++i) {
        stamps.Note(1, At(static_cast<std::int64_t>(i)));
        stamps.Taken(1);
    }
    stamps.Note(5, At(-1));
    TStamp stamp;
    std::size_t left = 0;
    ASSERT_TRUE(stamps.Find(stamp, left));
    EXPECT_EQ(stamp, At(-1));
    EXPECT_EQ(left, 5u);
    stamps.Taken(5);

    // Reads nobody takes: past the bound they join the last one.
    const std::size_t extra = 10;
    for (std::size_t i = 0; i < TReadStamps::kMaxReads + extra; ++i)
        stamps.Note(1, At(static_cast<std::int64_t>(i)));
    stamps.Taken(TReadStamps::kMaxReads - 1);
    ASSERT_TRUE(stamps.Find(stamp, left));
    EXPECT_EQ(stamp, At(static_cast<std::int64_t>(TReadStamps::kMaxReads - 1)));
    EXPECT_EQ(left, 1 + extra);
}

} // namespace
