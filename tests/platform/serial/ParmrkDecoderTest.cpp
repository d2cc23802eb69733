/*
 * Runs byte streams carrying termios PARMRK marks through the decoder and checks the data bytes
 * and the break count that come out. Each row of the table is decoded once for every possible
 * split into two feeds, so a mark that straddles two reads has to give the same result as one that
 * arrives whole.
 */
#include "platform/serial/ParmrkDecoder.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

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
    // Cuts at 0 and at the full size give one empty feed. Both feeds share decoder and out: with
    // FF 00 00 cut at 1, the lone FF must be remembered until the second feed completes the break.
    for (std::size_t cut = 0; cut <= c.Wire.size(); ++cut) {
        TParmrkDecoder decoder;
        Bytes out;
        std::size_t breaks = decoder.Feed(c.Wire.data(), cut, out).Breaks;
        breaks += decoder.Feed(c.Wire.data() + cut, c.Wire.size() - cut, out).Breaks;
        EXPECT_EQ(out, c.Data) << c.Name << ", cut at " << cut;
        EXPECT_EQ(breaks, c.Breaks) << c.Name << ", cut at " << cut;
    }
}

// After FF FF the escape is over, so a following 00 is plain data.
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

}
