#pragma once
// Pseudo-random bytes for floods through the receive path, the same on every
// run: every byte value comes (FF, which the wire escapes, among them), in an
// order that does not repeat with the chunk sizes of any path. Header-only,
// so that the benchmarks reach it without the tests.
//
// Threads: any.
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 0x9E3779B9u; // xorshift32
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return data;
}
