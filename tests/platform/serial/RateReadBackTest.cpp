// How the component judges the rate a device read back after an apply.
#include "platform/serial/RateReadBack.h"

#include <gtest/gtest.h>

namespace {

// Rate holds the rate before the apply, then the one read back after it; 0 in the first place
// means it was not known. MadeLastTime is 0 when there is no earlier result to compare with.
struct JudgeCase {
    const char* Name;
    std::uint32_t Asked;
    TRateReadBack Rate;
    std::uint32_t MadeLastTime;
    TRateOutcome Outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const JudgeCase& c, std::ostream* out) { *out << c.Name; }

class Judge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judge, TellsMadeOtherAndRefused)
{
    const JudgeCase& c = GetParam();
    EXPECT_EQ(JudgeRate(c.Asked, c.Rate, c.MadeLastTime), c.Outcome);
}

// The tolerance includes its edge: 2 % of 100000 is 2000, so 98000 is Made and 97999 is Other.
// Beyond it, an unchanged rate means Refused, unless it equals MadeLastTime: 3000000 kept for
// 3500000 is then Other. Closeness to the rate asked counts first, so 12000000 before and after is
// Made.
INSTANTIATE_TEST_SUITE_P(
    Cases, Judge,
    ::testing::Values(
        JudgeCase{"exact", 921600, {9600, 921600}, 0, TRateOutcome::Made},
        JudgeCase{"rounded within 2 %", 921600, {9600, 923076}, 0, TRateOutcome::Made},
        JudgeCase{"2 % below", 100000, {9600, 98000}, 0, TRateOutcome::Made},
        JudgeCase{"just beyond 2 % below", 100000, {9600, 97999}, 0, TRateOutcome::Other},
        JudgeCase{"just beyond 2 % above", 100000, {9600, 102001}, 0, TRateOutcome::Other},
        JudgeCase{"the nearest it can make", 3500000, {9600, 3000000}, 0, TRateOutcome::Other},
        JudgeCase{"kept the rate it ran", 256000, {9600, 9600}, 0, TRateOutcome::Refused},
        JudgeCase{"kept the old rate, other than last time", 256000, {115200, 115200}, 9600,
                  TRateOutcome::Refused},
        JudgeCase{"runs what it made of this rate last time", 3500000, {3000000, 3000000}, 3000000,
                  TRateOutcome::Other},
        JudgeCase{"runs no rate", 256000, {9600, 0}, 0, TRateOutcome::Refused},
        JudgeCase{"before not known", 3500000, {0, 3000000}, 0, TRateOutcome::Other},
        JudgeCase{"the top of the range exactly", 12000000, {12000000, 12000000}, 0, TRateOutcome::Made}));

}
