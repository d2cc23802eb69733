#pragma once
// Terminal settings as plain numbers, the form in which they pass between the
// pure mapping (which knows the termios flag values) and the termios2 calls
// (which cannot see <termios.h>). Flag values are the kernel's, which the C
// library shares on Linux.
//
// Threads: plain values, any thread.
#include <cstdint>

struct TRawLine {
    std::uint32_t IFlag = 0;
    std::uint32_t OFlag = 0;
    std::uint32_t CFlag = 0;   // without the CBAUD/CIBAUD speed bits
    std::uint32_t LFlag = 0;
    std::uint8_t VMin = 0;
    std::uint8_t VTime = 0;
    std::uint32_t Speed = 0;   // bit/s, both directions

    friend bool operator==(const TRawLine&, const TRawLine&) = default;
};
