// The INI editor's typed values as text, without a file: what the writes
// write and how each way of reading takes a text. The editor's own tests
// read the same texts through a file.
#include "kit/IniValueText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// The text is the exact expected output, so the table also fixes the sign, the exponent form and
// the absence of trailing zeros.
struct RealCase {
    long double value;
    const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os)
{
    *os << c.text;
}

class IniEditorRealFormat : public ::testing::TestWithParam<RealCase> {};

TEST_P(IniEditorRealFormat, FifteenSignificantDigits)
{
    EXPECT_EQ(FormatIniReal(GetParam().value), GetParam().text);
}

// Plain notation covers 0.0001 up to 15 digits before the point; beyond that an exponent without
// plus sign or padding is used. The form is chosen after rounding: 999999999999999.9 rounds to
// 1E15 at 15 digits and so takes an exponent, while 999999999999999 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEditorRealFormat,
    ::testing::Values(RealCase{0.0L, "0"}, RealCase{2.5L, "2.5"}, RealCase{-2.5L, "-2.5"}, RealCase{100.0L, "100"},
                      RealCase{0.0001234L, "0.0001234"}, RealCase{0.00001234L, "1.234E-5"},
                      RealCase{1E15L, "1E15"}, RealCase{1E14L, "100000000000000"},
                      RealCase{999999999999999.0L, "999999999999999"}, RealCase{999999999999999.9L, "1E15"},
                      RealCase{0.0001L, "0.0001"}, RealCase{0.00001L, "1E-5"}, RealCase{0.1L, "0.1"},
                      RealCase{1.0L / 3, "0.333333333333333"}, RealCase{-2.0L / 3, "-0.666666666666667"},
                      RealCase{123456789012345678.0L, "1.23456789012346E17"}, RealCase{-1E-20L, "-1E-20"},
                      RealCase{1.5E300L, "1.5E300"}));

TEST(IniBoolText, IsTrueOrFalse)
{
    EXPECT_EQ(FormatIniBool(true), QStringLiteral("True"));
    EXPECT_EQ(FormatIniBool(false), QStringLiteral("False"));
    EXPECT_TRUE(ParseIniBool(FormatIniBool(true)));
    EXPECT_FALSE(ParseIniBool(FormatIniBool(false)));
}

struct BoolTextCase {
    const char* text;   // UTF-8
    bool expected;
};

void PrintTo(const BoolTextCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class IniBoolParse : public ::testing::TestWithParam<BoolTextCase> {};

// A text that matches none of the three words reads as false rather than as an error, and blanks
// are not trimmed: " 1" and "true " are false.
TEST_P(IniBoolParse, OneOrTrueOrYesInAnyCase)
{
    EXPECT_EQ(ParseIniBool(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// "ye\xc5\xbf" ends in a long s, which Unicode capitalises as S and this rule
// leaves alone.
INSTANTIATE_TEST_SUITE_P(Cases, IniBoolParse,
                         ::testing::Values(BoolTextCase{"1", true}, BoolTextCase{"tRuE", true},
                                           BoolTextCase{"YES", true}, BoolTextCase{"yes", true},
                                           BoolTextCase{"0", false}, BoolTextCase{" 1", false},
                                           BoolTextCase{"true ", false}, BoolTextCase{"y", false},
                                           BoolTextCase{"ye\xc5\xbf", false}, BoolTextCase{"", false}));

// No value means that the parse must return false and leave its output alone.
struct IntTextCase {
    const char* text;
    std::optional<qint32> asReal;     // ParseIniRealAsInt
    std::optional<qint32> asInteger;  // ParseIniInt
};

void PrintTo(const IntTextCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class IniIntParse : public ::testing::TestWithParam<IntTextCase> {};

// A value that no case expects, so a failed parse that still writes its output is noticed.
constexpr qint32 kUntouched = 4711;

TEST_P(IniIntParse, EachWayTakesItsOwnForms)
{
    const IntTextCase& c = GetParam();
    qint32 value = kUntouched;
    EXPECT_EQ(ParseIniRealAsInt(QString::fromLatin1(c.text), &value), c.asReal.has_value());
    EXPECT_EQ(value, c.asReal.value_or(kUntouched));
    // Set back because the first parse may have stored a number, which would hide or fake a result
    // of the second.
    value = kUntouched;
    EXPECT_EQ(ParseIniInt(QString::fromLatin1(c.text), &value), c.asInteger.has_value());
    EXPECT_EQ(value, c.asInteger.value_or(kUntouched));
}

// The real reading cuts toward zero, so -12.9 gives -12, and checks the range after the cut:
// 2147483647.9 passes and 2147483648 fails. The integer reading takes hex after $ or 0x, and
// $FFFFFFFF wraps to -1. Both accept a leading blank, but only the real reading accepts a trailing
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniIntParse,
    ::testing::Values(IntTextCase{"12", 12, 12}, IntTextCase{" -7", -7, -7}, IntTextCase{"12.9", 12, std::nullopt},
                      IntTextCase{"-12.9", -12, std::nullopt}, IntTextCase{"1E3", 1000, std::nullopt},
                      IntTextCase{"7 ", 7, std::nullopt}, IntTextCase{"$1F", std::nullopt, 31},
                      IntTextCase{"0x10", std::nullopt, 16}, IntTextCase{"$FFFFFFFF", std::nullopt, -1},
                      IntTextCase{"2147483647.9", 2147483647, std::nullopt},
                      IntTextCase{"-2147483648.9", -2147483647 - 1, std::nullopt},
                      IntTextCase{"2147483648", std::nullopt, std::nullopt},
                      IntTextCase{"-2147483648", -2147483647 - 1, -2147483647 - 1},
                      IntTextCase{"abc", std::nullopt, std::nullopt}, IntTextCase{"", std::nullopt, std::nullopt}));

TEST(IniIntText, IsDecimalAndReadsBack)
{
    // The minimum is written as a subtraction because 2147483648 does not fit a 32-bit int; its
    // negation would have a wider type and the list no single element type.
    for (const qint32 value : {0, -5, 2147483647, -2147483647 - 1}) {
        const QString text = FormatIniInt(value);
        EXPECT_EQ(text, QString::number(value));
        qint32 read = 0;
        EXPECT_TRUE(ParseIniInt(text, &read));
        EXPECT_EQ(read, value);
    }
}

TEST(IniRealText, ReadsBackWhatWasWrittenToFifteenDigits)
{
    for (const long double value : {2.5L, -0.0001234L, 1.0L / 3, 1.5E300L, -1E-20L}) {
        long double read = 0;
        ASSERT_TRUE(ParseIniReal(FormatIniReal(value), &read)) << static_cast<double>(value);
        // Compares the ratio, since the values run from 1E-20 to 1.5E300 and no fixed difference
        // would suit them all. One third loses about 1e-15 of its size at 15 digits, well inside
        // the limit; a zero could not be tested this way.
        EXPECT_NEAR(static_cast<double>(read / value), 1.0, 1e-14) << static_cast<double>(value);
    }
    long double untouched = 9;
    // The comma is no decimal separator, and the parse must fail as a whole instead of storing the
    // 1 before it.
    EXPECT_FALSE(ParseIniReal(QStringLiteral("1,5"), &untouched));
    EXPECT_EQ(untouched, 9);
}

} // namespace
