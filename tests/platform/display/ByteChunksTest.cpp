// Chunked byte string: order and content across block boundaries, Clear.
#include "platform/display/ByteChunks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ByteChunks, KeepsEveryByteInOrderAcrossBlocks)
{
    ByteChunks bytes;
    const std::size_t size = 2 * ByteChunks::kBlockBytes + 17;
    for (std::size_t i = 0; i < size; ++i)
        bytes.Append(static_cast<std::uint8_t>(i * 7 + i / 256));
    ASSERT_EQ(bytes.Size(), size);
    for (std::size_t i : {std::size_t{0}, ByteChunks::kBlockBytes - 1, ByteChunks::kBlockBytes,
                          2 * ByteChunks::kBlockBytes, size - 1})
        EXPECT_EQ(bytes[i], static_cast<std::uint8_t>(i * 7 + i / 256)) << i;
    std::size_t seen = 0;
    bool inOrder = true;
    bytes.ForEachBlock([&](const std::uint8_t* data, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k, ++seen)
            inOrder = inOrder && data[k] == static_cast<std::uint8_t>(seen * 7 + seen / 256);
    });
    EXPECT_EQ(seen, size);
    EXPECT_TRUE(inOrder);
}

TEST(ByteChunks, ExactlyFullBlockThenMore)
{
    ByteChunks bytes;
    for (std::size_t i = 0; i < ByteChunks::kBlockBytes; ++i)
        bytes.Append(std::uint8_t{1});
    bytes.Append(std::uint8_t{2});
    EXPECT_EQ(bytes.Size(), ByteChunks::kBlockBytes + 1);
    EXPECT_EQ(bytes[ByteChunks::kBlockBytes], 2);
    EXPECT_EQ(bytes[ByteChunks::kBlockBytes - 1], 1);
}

TEST(ByteChunks, ClearEmptiesAndAllowsReuse)
{
    ByteChunks bytes;
    bytes.Append(std::string_view("hello"));
    bytes.Clear();
    EXPECT_TRUE(bytes.Empty());
    EXPECT_EQ(bytes.ToString(), "");
    bytes.Append(std::string_view("\x00\xFF", 2));
    EXPECT_EQ(bytes.ToString(), std::string("\x00\xFF", 2));
}

} // namespace
