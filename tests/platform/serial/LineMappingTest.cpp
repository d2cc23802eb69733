/*
 * Checks how line settings become raw termios flags and a speed, how those flags are adapted for a
 * pseudo-terminal, and how the state read back from a device is judged against the one requested.
 * The mapping tests mostly vary one setting and keep the rest valid, so a wrong result points to
 * that setting. The later tests start from one line, 9600 baud with seven data bits, even parity
 * and two stop bits, and change copies of it.
 */
#include "platform/serial/LineMapping.h"
#include "platform/serial/LineSettingTable.h"

#include <gtest/gtest.h>
#include <iterator>
#include <termios.h>

namespace {

TLineSettings Settings(TBaudRate baud, TParityBits parity, TDataBits data, TStopBits stop)
{
    TLineSettings s;
    s.BaudRate = baud;
    s.Parity = parity;
    s.DataBits = data;
    s.StopBits = stop;
    return s;
}

struct BaudCase {
    TBaudRate Rate;
    unsigned Speed;
};

class BaudMapping : public ::testing::TestWithParam<BaudCase> {};

// Speed is the rate as a plain number, 14400 for br14400, not a termios B constant.
TEST_P(BaudMapping, EveryRateMapsToItsSpeed)
{
    const auto line = MapLineSettings(Settings(GetParam().Rate, prNone, dbEight, sbOneStopBit));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Speed, GetParam().Speed);
}

INSTANTIATE_TEST_SUITE_P(AllRates, BaudMapping,
                         ::testing::Values(BaudCase{br110, 110}, BaudCase{br300, 300},
                                           BaudCase{br600, 600}, BaudCase{br1200, 1200},
                                           BaudCase{br2400, 2400}, BaudCase{br4800, 4800},
                                           BaudCase{br9600, 9600}, BaudCase{br14400, 14400},
                                           BaudCase{br19200, 19200}, BaudCase{br38400, 38400},
                                           BaudCase{br56000, 56000}, BaudCase{br57600, 57600},
                                           BaudCase{br115200, 115200}, BaudCase{br128000, 128000},
                                           BaudCase{br256000, 256000}));

TEST(LineMapping, RefusesCustomAndOutOfRangeValues)
{
    // brCustom is a real enumerator, yet it is refused because it names no row with a fixed speed.
    EXPECT_FALSE(MapLineSettings(Settings(brCustom, prNone, dbEight, sbOneStopBit)));
    // The first value past each enumeration, whose rows make it.
    const auto baud = static_cast<TBaudRate>(std::size(kBaudRateRows));
    const auto parity = static_cast<TParityBits>(std::size(kParityRows));
    const auto data = static_cast<TDataBits>(std::size(kDataBitsRows));
    const auto stop = static_cast<TStopBits>(std::size(kStopBitsRows));
    // Each call has a single bad value among valid ones, so the refusal can come from nothing
    // else.
    EXPECT_FALSE(MapLineSettings(Settings(baud, prNone, dbEight, sbOneStopBit)));
    EXPECT_FALSE(MapLineSettings(Settings(br9600, parity, dbEight, sbOneStopBit)));
    EXPECT_FALSE(MapLineSettings(Settings(br9600, prNone, data, sbOneStopBit)));
    EXPECT_FALSE(MapLineSettings(Settings(br9600, prNone, dbEight, stop)));
}

struct ParityCase {
    TParityBits Parity;
    std::uint32_t Bits;
};

class ParityMapping : public ::testing::TestWithParam<ParityCase> {};

// The mask covers all three parity flags, so a stray one fails too: prNone must leave them all
// clear. CMSPAR turns odd and even into mark and space, which is why mark carries PARODD and space
// does not.
TEST_P(ParityMapping, SetsExactlyTheParityBits)
{
    const auto line = MapLineSettings(Settings(br9600, GetParam().Parity, dbSeven, sbOneStopBit));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->CFlag & (PARENB | PARODD | CMSPAR), GetParam().Bits);
}

INSTANTIATE_TEST_SUITE_P(AllParities, ParityMapping,
                         ::testing::Values(ParityCase{prNone, 0u},
                                           ParityCase{prOdd, PARENB | PARODD},
                                           ParityCase{prEven, PARENB},
                                           ParityCase{prMark, PARENB | CMSPAR | PARODD},
                                           ParityCase{prSpace, PARENB | CMSPAR}));

// Size and Cstopb count only when Accepted is true; refused rows fill them with 0 and false.
struct FrameCase {
    TDataBits Data;
    TStopBits Stop;
    bool Accepted;
    std::uint32_t Size;
    bool Cstopb;
};

class FrameMapping : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameMapping, DataAndStopBits)
{
    const FrameCase c = GetParam();
    const auto line = MapLineSettings(Settings(br9600, prNone, c.Data, c.Stop));
    // Stops the test on a mismatch, so past the early return the line is known to exist and was
    // expected to.
    ASSERT_EQ(line.has_value(), c.Accepted);
    if (!line)
        return;
    EXPECT_EQ(line->CFlag & CSIZE, c.Size);
    EXPECT_EQ((line->CFlag & CSTOPB) != 0, c.Cstopb);
}

// One and a half stop bits go only with five data bits, and two stop bits only with six to eight.
// Both set CSTOPB, whose meaning depends on the size: with CS5 it stands for one and a half, so
// five bits with two stops has no encoding and is refused.
INSTANTIATE_TEST_SUITE_P(
    AllFrames, FrameMapping,
    ::testing::Values(FrameCase{dbFive, sbOneStopBit, true, CS5, false},
                      FrameCase{dbFive, sbOne5StopBits, true, CS5, true},
                      FrameCase{dbFive, sbTwoStopBits, false, 0, false},
                      FrameCase{dbSix, sbOneStopBit, true, CS6, false},
                      FrameCase{dbSix, sbOne5StopBits, false, 0, false},
                      FrameCase{dbSix, sbTwoStopBits, true, CS6, true},
                      FrameCase{dbSeven, sbOneStopBit, true, CS7, false},
                      FrameCase{dbSeven, sbOne5StopBits, false, 0, false},
                      FrameCase{dbSeven, sbTwoStopBits, true, CS7, true},
                      FrameCase{dbEight, sbOneStopBit, true, CS8, false},
                      FrameCase{dbEight, sbOne5StopBits, false, 0, false},
                      FrameCase{dbEight, sbTwoStopBits, true, CS8, true}));

TEST(LineMapping, RawModeWithoutFlowControlAndWithMarkedBreaks)
{
    const auto line = MapLineSettings(Settings(br9600, prEven, dbSeven, sbTwoStopBits));
    ASSERT_TRUE(line.has_value());
    // Compares the whole input word, so software flow control, newline translation or bit
    // stripping left on would fail as well. With PARMRK set and neither IGNBRK nor BRKINT, a break
    // arrives as the bytes 0xFF 0 0 and can be told from data.
    EXPECT_EQ(line->IFlag, static_cast<std::uint32_t>(PARMRK | INPCK));
    EXPECT_EQ(line->OFlag, 0u);
    EXPECT_EQ(line->LFlag, 0u);
    // CRTSCTS is in the mask but not in the expected value, which proves that hardware flow
    // control is off.
    EXPECT_EQ(line->CFlag & (CREAD | CLOCAL | CRTSCTS | HUPCL), static_cast<std::uint32_t>(CREAD | CLOCAL | HUPCL));
    // A blocking read returns as soon as one byte is there, with no timer.
    EXPECT_EQ(line->VMin, 1);
    EXPECT_EQ(line->VTime, 0);
}

TEST(LineMapping, APseudoTerminalsInputIsLeftUnmarkedAndNothingElseChanges)
{
    const TRawLine line = *MapLineSettings(Settings(br9600, prEven, dbSeven, sbTwoStopBits));
    EXPECT_EQ(LineForFraming(line, TFraming::Real), line);
    TRawLine unmarked = LineForFraming(line, TFraming::Virtual);
    EXPECT_EQ(unmarked.IFlag & (PARMRK | INPCK), 0u);
    // Puts the input flags back so that the comparison of the whole struct shows any other field
    // that changed.
    unmarked.IFlag = line.IFlag;
    EXPECT_EQ(unmarked, line);
}

// Describes how the line read back differs from the requested one. Zero in GotCFlag or GotSpeed
// means unchanged, so a row cannot express a device that reports zero there.
struct ReadBackCase {
    const char* Name;
    std::uint32_t GotCFlag;     // replaces the requested CFlag
    unsigned GotSpeed;          // 0: as requested
    std::uint32_t ExtraIFlag;
    TFraming Framing;
    bool Matches;
};

class ReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, ComparesWhatTheDeviceCanHold)
{
    const ReadBackCase c = GetParam();
    const TRawLine want = *MapLineSettings(Settings(br9600, prEven, dbSeven, sbTwoStopBits));
    TRawLine got = want;
    if (c.GotCFlag != 0)
        got.CFlag = c.GotCFlag;
    if (c.GotSpeed != 0)
        got.Speed = c.GotSpeed;
    got.IFlag |= c.ExtraIFlag;
    EXPECT_EQ(LineReadBackMatches(want, got, c.Framing), c.Matches) << c.Name;
}

// The second row returns eight bits without parity where seven with even parity were asked, which
// passes for Virtual framing; the same loss of parity fails for Real. The fourth row keeps size
// and parity but lacks CSTOPB, and that fails even for Virtual framing. In the last row one extra
// input flag is enough to fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBack,
    ::testing::Values(
        ReadBackCase{"identical", 0, 0, 0, TFraming::Real, true},
        ReadBackCase{"pty forces 8N", CS8 | CSTOPB | CREAD | CLOCAL, 0, 0, TFraming::Virtual, true},
        ReadBackCase{"uart dropped parity", CS7 | CSTOPB | CREAD | CLOCAL, 0, 0, TFraming::Real, false},
        ReadBackCase{"stop bits lost", CS7 | PARENB | CREAD | CLOCAL, 0, 0, TFraming::Virtual, false},
        // The rate is judged apart (RateReadBackTest): drivers round it.
        ReadBackCase{"rate kept old", 0, 115200, 0, TFraming::Real, true},
        ReadBackCase{"rate kept old on pty", 0, 115200, 0, TFraming::Virtual, true},
        ReadBackCase{"xon left on", 0, 0, IXON, TFraming::Real, false}));

}
