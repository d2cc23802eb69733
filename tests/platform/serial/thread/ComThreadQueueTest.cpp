// The queue between a port's event thread and the UI thread: a producer
// writing into the room it is given while a consumer takes bytes out, both
// in pseudo-random sizes across many chunks.
#include "platform/serial/thread/ComThreadQueue.h"
#include "tests/support/RandomBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Next(std::uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

TEST(ComThreadQueue, ConcurrentProducerAndConsumerKeepEveryByteInOrder)
{
    const Bytes data = RandomBytes(16 * TComThreadQueue::kChunkBytes + 12345);
    TComThreadQueue queue;
    std::thread producer([&] {
        std::uint32_t x = 7;
        std::size_t at = 0;
        while (at < data.size()) {
            const std::size_t minimum = 1 + Next(x) % 3;
            const std::span<std::uint8_t> room = queue.Room(minimum);
            ASSERT_GE(room.size(), minimum);
            // Writes short of the room, as a read that gives less does.
            const std::size_t n = std::min({room.size(), std::size_t{1} + Next(x) % 20000, data.size() - at});
            std::memcpy(room.data(), data.data() + at, n);
            queue.Commit(n);
            at += n;
        }
    });
    Bytes got;
    got.reserve(data.size());
    std::uint32_t x = 11;
    Bytes buffer(70000);
    while (got.size() < data.size()) {
        const std::size_t want = (Next(x) % 4 == 0) ? 1 : 1 + Next(x) % buffer.size();
        const std::size_t n = queue.Take(buffer.data(), want);
        ASSERT_LE(n, want);
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(got == data);
    std::uint8_t b = 0;
    EXPECT_EQ(queue.Take(&b, 1), 0u);
    EXPECT_EQ(queue.Unclaimed(), 0u);
    EXPECT_EQ(queue.TakenLeft(), 0u);
}

TEST(ComThreadQueue, CountsWhatIsCommittedClaimedAndLeft)
{
    TComThreadQueue queue;
    std::uint8_t out[4] = {};
    EXPECT_EQ(queue.Take(out, 4), 0u);

    std::span<std::uint8_t> room = queue.Room();
    ASSERT_EQ(room.size(), TComThreadQueue::kChunkBytes);
    const std::uint8_t first[] = {1, 2, 3, 4, 5};
    std::memcpy(room.data(), first, sizeof first);
    queue.Commit(sizeof first);
    EXPECT_EQ(queue.Unclaimed(), 5u);

    ASSERT_EQ(queue.Take(out, 2), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    // Taking claims what was committed; the rest of the claim is left.
    EXPECT_EQ(queue.Unclaimed(), 0u);
    EXPECT_EQ(queue.TakenLeft(), 3u);

    // Asking for more room than is left moves on to a fresh chunk; the
    // bytes of the old one still come first.
    room = queue.Room(TComThreadQueue::kChunkBytes);
    ASSERT_EQ(room.size(), TComThreadQueue::kChunkBytes);
    room[0] = 6;
    queue.Commit(1);
    EXPECT_EQ(queue.Unclaimed(), 1u);
    std::uint8_t rest[8] = {};
    ASSERT_EQ(queue.Take(rest, 8), 4u);
    EXPECT_EQ(Bytes(rest, rest + 4), (Bytes{3, 4, 5, 6}));
    EXPECT_EQ(queue.Unclaimed(), 0u);
    EXPECT_EQ(queue.TakenLeft(), 0u);
}

}
