#pragma once
// The line settings as the Com Port option carries them, mapped from the raw
// terminal settings that the port component applies: SET-BAUDRATE in bit/s,
// SET-DATASIZE 5 to 8, SET-PARITY 1 none, 2 odd, 3 even, 4 mark, 5 space,
// SET-STOPSIZE 1 one, 2 two, 3 one and a half (CSTOPB with 5 data bits).
//
// Threads: pure functions, any thread.
#include "platform/serial/RawLine.h"

#include <cstdint>
#include <optional>

struct TRfc2217Line {
    std::uint32_t BaudRate = 0;
    std::uint8_t DataSize = 0;
    std::uint8_t Parity = 0;
    std::uint8_t StopSize = 0;

    friend bool operator==(const TRfc2217Line&, const TRfc2217Line&) = default;
};

// nullopt for a rate of 0.
std::optional<TRfc2217Line> Rfc2217LineFrom(const TRawLine& line);
