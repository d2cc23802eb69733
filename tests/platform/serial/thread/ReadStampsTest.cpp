// The stamps of queued device reads: taken bytes learn the reads they came
// from, taken reads are dropped, and the ledger stays bounded.
#include "platform/serial/thread/ReadStamps.h"

#include <gtest/gtest.h>

namespace {

using Reads = std::vector<TReadPart>;

TStamp At(std::int64_t n)
{
    return {n, n * 1000};
}

Reads Take(TReadStamps& stamps, std::size_t count)
{
    Reads reads;
    stamps.TakeReads(count, reads);
    return reads;
}

TEST(ReadStamps, TakenBytesLearnTheReadsTheyCameFrom)
{
    TReadStamps stamps;
    stamps.Note(3, At(1));
    stamps.Note(0, At(2)); // a read that queued nothing (only a break)
    stamps.Note(2, At(3));
    stamps.Note(4, At(4));
    EXPECT_EQ(Take(stamps, 2), (Reads{{2, At(1)}}));
    EXPECT_EQ(Take(stamps, 4), (Reads{{1, At(1)}, {2, At(3)}, {1, At(4)}}));
    stamps.Taken(1); // a plain read in between
    EXPECT_EQ(Take(stamps, 2), (Reads{{2, At(4)}}));
    EXPECT_EQ(Take(stamps, 0), Reads{});
    // Bytes of no noted read are stamped when taken.
    const Reads unknown = Take(stamps, 5);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].Bytes, 5u);
    EXPECT_GT(unknown[0].Stamp.MonotonicNs, 0);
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
    EXPECT_EQ(Take(stamps, 5), (Reads{{5, At(-1)}}));

    // Reads nobody takes: past the bound they join the last one.
    const std::size_t extra = 10;
    for (std::size_t i = 0; i < TReadStamps::kMaxReads + extra; ++i)
        stamps.Note(1, At(static_cast<std::int64_t>(i)));
    stamps.Taken(TReadStamps::kMaxReads - 1);
    EXPECT_EQ(Take(stamps, 1 + extra),
              (Reads{{1 + extra, At(static_cast<std::int64_t>(TReadStamps::kMaxReads - 1))}}));
}

} // namespace
