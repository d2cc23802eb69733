/*
 * Port settings go through MapLineSettings and then Rfc2217LineFrom, and must end up as the
 * numbers RFC 2217 uses.
 */
#include "platform/serial/net/Rfc2217Line.h"
#include "platform/serial/LineMapping.h"

#include <gtest/gtest.h>

TEST(Rfc2217Line, CarriesEverySettingThePortMakes)
{
    struct TCase {
        TLineSettings Settings;
        TRfc2217Line Want;
    };
    // Parity runs from 1 (none) to 5 (space); stop code 2 means two bits and 3 means one and a
    // half.
    const TCase cases[] = {
        {{br9600, prNone, dbEight, sbOneStopBit}, {9600, 8, 1, 1}},
        {{br110, prOdd, dbSeven, sbTwoStopBits}, {110, 7, 2, 2}},
        {{br14400, prEven, dbSix, sbOneStopBit}, {14400, 6, 3, 1}},
        {{br256000, prMark, dbFive, sbOne5StopBits}, {256000, 5, 4, 3}},
        {{br56000, prSpace, dbFive, sbOneStopBit}, {56000, 5, 5, 1}},
        {{br128000, prNone, dbEight, sbTwoStopBits}, {128000, 8, 1, 2}},
    };
    for (const TCase& c : cases) {
        const auto raw = MapLineSettings(c.Settings);
        ASSERT_TRUE(raw);
        EXPECT_EQ(Rfc2217LineFrom(*raw), c.Want) << c.Want.BaudRate;
    }
    EXPECT_EQ(Rfc2217LineFrom(TRawLine{}), std::nullopt);
}
