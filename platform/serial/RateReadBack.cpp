/*
 * Compares the asked rate with the reported one, using the earlier rates only when they differ too
 * much.
 */
#include "platform/serial/RateReadBack.h"

bool RateWithinTolerance(std::uint32_t asked, std::uint32_t made)
{
    const std::uint64_t off = asked > made ? asked - made : made - asked;
    // Widened to 64 bits so the products cannot overflow; 115200 accepts 112896 to 117504.
    return off * 100 <= std::uint64_t{asked} * kRateTolerancePercent;
}

TRateOutcome JudgeRate(std::uint32_t asked, const TRateReadBack& rate, std::uint32_t madeLastTime)
{
    if (RateWithinTolerance(asked, rate.Made))
        return TRateOutcome::Made;
    if (rate.Made == 0)
        return TRateOutcome::Refused;
    if (rate.Made == rate.Before && rate.Made != madeLastTime)
        return TRateOutcome::Refused;
    return TRateOutcome::Other;
}
