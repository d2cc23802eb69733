#pragma once
// Decodes a byte stream read with PARMRK: FF FF is the data byte FF, FF 00 00
// a break, FF 00 c the byte c received with a parity or framing error
// (delivered as c). State carries over between chunks, so a mark split across
// two reads decodes the same.
//
// Threads: one owner (the port's event thread).
#include <cstddef>
#include <cstdint>
#include <vector>

class TParmrkDecoder {
public:
    struct TResult {
        std::size_t Breaks = 0;
    };

    // Appends the data bytes of chunk to out and counts the breaks in it.
    TResult Feed(const std::uint8_t* chunk, std::size_t count, std::vector<std::uint8_t>& out);

    void Reset() { fState = TState::Data; }

private:
    enum class TState { Data, Mark, MarkZero };
    TState fState = TState::Data;
};
