#pragma once
// Decodes a byte stream read with PARMRK: FF FF is the data byte FF, FF 00 00
// a break, FF 00 c the byte c received with a parity or framing error
// (delivered as c). State carries over between chunks, so a mark split across
// two reads decodes the same. The runs between marks are found with memchr
// and copied whole.
//
// Threads: one owner (the port's event thread).
#include <cstddef>
#include <cstdint>

class TParmrkDecoder {
public:
    // What out needs beyond the chunk's size: a mark left open by the last
    // chunk may give one byte more than the chunk holds.
    static constexpr std::size_t kExtraOut = 1;

    struct TResult {
        std::size_t Bytes = 0; // data bytes written to out
        std::size_t Breaks = 0;
    };

    // Writes the data bytes of chunk to out, which has room for
    // count + kExtraOut bytes and does not overlap chunk, and counts the
    // breaks in it.
    TResult Feed(const std::uint8_t* chunk, std::size_t count, std::uint8_t* out);

    void Reset() { state_ = TState::Data; }

private:
    enum class TState { Data, Mark, MarkZero };
    TState state_ = TState::Data;
};
