// Chunked byte string: order and content across block boundaries, Clear.
#include "platform/display/ByteChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks a byte string kept in blocks of kBlockBytes, mostly at the places where one block ends
// and the next begins. Bytes are written one by one or in bulk and read back by index, by block,
// by range or as a whole string, and the result is compared with the bytes that went in.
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
    // Fills the block to its last byte, so the next Append has to begin a new one.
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
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    bytes.Append(std::string_view("\x00\xFF", 2));
    EXPECT_EQ(bytes.ToString(), std::string("\x00\xFF", 2));
}

// A bulk append across block edges keeps the order; ranges read back from
// any place, also across blocks.
TEST(ByteChunks, BulkAppendAndRanges)
{
    std::vector<std::uint8_t> source(2 * ByteChunks::kBlockBytes + 1000);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
    ByteChunks bytes;
    bytes.Append(source.data(), 10);
    // Starts at offset 10, so this block-sized piece is split across the first two blocks.
    bytes.Append(source.data() + 10, ByteChunks::kBlockBytes);
    bytes.Append(source.data() + 10 + ByteChunks::kBlockBytes, source.size() - 10 - ByteChunks::kBlockBytes);
    ASSERT_EQ(bytes.Size(), source.size());
    EXPECT_EQ(bytes.ToString(), std::string(source.begin(), source.end()));
    // The second start takes 3 bytes from the first block and 7 from the next; the third reads the
    // last 10 bytes.
    for (const std::size_t from : {std::size_t{0}, ByteChunks::kBlockBytes - 3, 2 * ByteChunks::kBlockBytes + 990}) {
        std::uint8_t copy[10];
        bytes.Copy(from, sizeof copy, copy);
        EXPECT_TRUE(std::equal(copy, copy + sizeof copy, source.begin() + static_cast<std::ptrdiff_t>(from))) << from;
    }
    std::string spans;
    int calls = 0;
    // Ten bytes across one edge come as two spans of 5.
    bytes.ForEachSpan(ByteChunks::kBlockBytes - 5, ByteChunks::kBlockBytes + 5, [&](const std::uint8_t* data, std::size_t n) {
        spans.append(data, data + n);
        ++calls;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(spans, std::string(source.begin() + ByteChunks::kBlockBytes - 5, source.begin() + ByteChunks::kBlockBytes + 5));
}

} // namespace
