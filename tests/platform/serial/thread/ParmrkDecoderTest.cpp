/*
 * Checks that a decoder of marked serial input gives back the plain data and the number of breaks,
 * however the input is cut into chunks. Both tests pass their chunks through one helper, which
 * appends the decoded bytes to a running output and returns the breaks of that chunk. A mark can
 * begin in one chunk and end in the next, so one decoder object has to see the chunks of a stream
 * in order, and a new stream starts with a new object.
 */
#include "platform/serial/thread/ParmrkDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds count bytes at chunk into out, in a buffer of exactly the room the
// decoder asks for (so a write past it shows under the sanitizers).
std::size_t Feed(TParmrkDecoder& decoder, const std::uint8_t* chunk, std::size_t count, Bytes& out)
{
    // A chunk can give more bytes than it holds: with FF 41 cut after the FF, the FF is held back,
    // and the next chunk of one byte yields both FF and 41.
    Bytes room(count + TParmrkDecoder::kExtraOut);
    const TParmrkDecoder::TResult r = decoder.Feed(chunk, count, room.data());
    EXPECT_LE(r.Bytes, room.size());
    out.insert(out.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(r.Bytes));
    return r.Breaks;
}

struct DecodeCase {
    const char* Name;
    Bytes Wire;
    Bytes Data;
    std::size_t Breaks;
};

class ParmrkDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ParmrkDecoding, WholeAndSplitAtEveryPoint)
{
    const DecodeCase c = GetParam();
    for (std::size_t cut = 0; cut <= c.Wire.size(); ++cut) {
        TParmrkDecoder decoder;
        Bytes out;
        std::size_t breaks = Feed(decoder, c.Wire.data(), cut, out);
        breaks += Feed(decoder, c.Wire.data() + cut, c.Wire.size() - cut, out);
        EXPECT_EQ(out, c.Data) << c.Name << ", cut at " << cut;
        EXPECT_EQ(breaks, c.Breaks) << c.Name << ", cut at " << cut;
    }
}

// FF starts a mark: FF FF is one data FF, FF 00 00 is a break, and FF 00 x is the byte x received
// with an error, where x is not doubled even if it is FF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParmrkDecoding,
    ::testing::Values(DecodeCase{"plain data", {0x41, 0x00, 0x11, 0x13}, {0x41, 0x00, 0x11, 0x13}, 0},
                      DecodeCase{"escaped FF", {0xFF, 0xFF}, {0xFF}, 0},
                      DecodeCase{"two FF", {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}, 0},
                      DecodeCase{"break", {0x31, 0xFF, 0x00, 0x00, 0x32}, {0x31, 0x32}, 1},
                      DecodeCase{"two breaks", {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00}, {}, 2},
                      DecodeCase{"byte with error", {0xFF, 0x00, 0x55}, {0x55}, 0},
                      DecodeCase{"error byte FF", {0xFF, 0x00, 0xFF}, {0xFF}, 0},
                      DecodeCase{"unexpected mark", {0xFF, 0x41}, {0xFF, 0x41}, 0},
                      DecodeCase{"NUL after FF data", {0xFF, 0xFF, 0x00}, {0xFF, 0x00}, 0}));

// Long runs between marks are copied whole: random data with every byte
// value, FF escaped and breaks between the bytes, decoded in chunks of
// pseudo-random sizes, gives back the data and every break.
TEST(ParmrkDecoder, RandomStreamInRandomChunksDecodesToItsData)
{
    // The fixed seed makes a failing run repeat exactly. The state must not be zero, since the
    // shifts and XORs would keep it zero.
    std::uint32_t x = 0x1234567u;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    Bytes data;
    Bytes wire;
    std::size_t breaks = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t r = next();
        if (r % 997 == 0) {
            wire.insert(wire.end(), {0xFF, 0x00, 0x00});
            ++breaks;
            continue;
        }
        const auto b = static_cast<std::uint8_t>(r >> 8);
        data.push_back(b);
        wire.push_back(b);
        if (b == 0xFF)
            wire.push_back(0xFF);
    }
    TParmrkDecoder decoder;
    Bytes out;
    std::size_t gotBreaks = 0;
    for (std::size_t at = 0; at < wire.size();) {
        // A draw of 0 feeds an empty chunk and leaves the position alone; the next draw goes on.
        const std::size_t n = std::min<std::size_t>(next() % 5000, wire.size() - at);
        gotBreaks += Feed(decoder, wire.data() + at, n, out);
        at += n;
    }
    EXPECT_EQ(gotBreaks, breaks);
    EXPECT_TRUE(out == data);
}

}
