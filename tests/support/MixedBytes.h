#pragma once
// Received bytes with lines of every kind, the same on every run: short
// lines, lines wrapped by the display's width, empty lines, CR LF and lone
// LF, and bytes of every value. Header-only, like RandomBytes.h.
//
// Threads: any.
#include "tests/support/RandomBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string MixedBytes(std::size_t size)
{
    const auto random = RandomBytes(size);
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t r = random[i];
        if (r < 8)
            bytes.push_back('\r');
        else if (r < 16)
            bytes.push_back('\n');
        else if (i % 5000 < 2000)
            bytes.push_back(static_cast<char>('a' + r % 26)); // long lines without line ends
        else
            bytes.push_back(static_cast<char>(r));
    }
    return bytes;
}
