// The INI editor's numbers as text, without a file: the real texts WriteReal
// writes.
#include "kit/IniValueText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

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

} // namespace
