#pragma once
// What a device made of the rate it was asked for, and how the port
// component judges it. A device reports the rate its line ran before the
// settings were applied and the one it runs after (read back from the
// driver, or the server's answer). A UART's receiver takes a rate up to
// about 2 % off its own, so a driver that rounds within that made the rate
// asked. Further off, the device either runs another rate (the driver picked
// the nearest it can make; the user is told) or refused the rate: it runs no
// rate, or still the one it ran before, as the kernel does for a rate the
// UART cannot make.
//
// Threads: plain values and pure functions, any thread.
#include <cstdint>

struct TRateReadBack {
    std::uint32_t Before = 0;   // bit/s; 0: not known
    std::uint32_t Made = 0;     // bit/s; 0: no rate
};

inline constexpr unsigned kRateTolerancePercent = 2;

// Whether made lies within kRateTolerancePercent of asked.
bool RateWithinTolerance(std::uint32_t asked, std::uint32_t made);

enum class TRateOutcome { Made, Other, Refused };

// madeLastTime: what the same device made of the same asked rate when it
// last took it (0: it did not), so that a device which rounds a rate is not
// taken to refuse it when the rate is applied again with other settings.
TRateOutcome JudgeRate(std::uint32_t asked, const TRateReadBack& rate, std::uint32_t madeLastTime);
