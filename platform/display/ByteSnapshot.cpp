/*
 * Keeps a list of byte ranges laid end to end and reads them back by offset. AddCopy hands its
 * private block to AddShared, so both kinds of bytes become pieces whose starts come from the
 * running size_. PieceAt relies on those ascending starts for its binary search, and ContiguousAt,
 * Copy and ForEachSpan find their first piece through it.
 */
#include "platform/display/ByteSnapshot.h"

#include <algorithm>
#include <cstring>

void ByteSnapshot::AddShared(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t count)
{
    // An empty piece would have the same start as the next one; skipping it keeps the starts
    // strictly ascending.
    if (count == 0)
        return;
    if (owners_.empty() || owners_.back() != owner)
        owners_.push_back(std::move(owner));
    pieces_.push_back({data, size_, count});
    size_ += count;
}

void ByteSnapshot::AddCopy(const std::uint8_t* data, std::size_t count)
{
    if (count == 0)
        return;
    auto copy = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[count]);
    std::memcpy(copy.get(), data, count);
    const std::uint8_t* at = copy.get();
    AddShared(std::shared_ptr<const void>(copy, at), at, count);
}

std::size_t ByteSnapshot::PieceAt(std::size_t offset) const
{
    // The last piece that starts at or before offset.
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                        [](std::size_t value, const Piece& piece) { return value < piece.start; });
    // With starts 0, 10 and 25, offset 12 makes upper_bound stop at index 2, so the piece is 1.
    // There must be at least one piece, or the subtraction wraps.
    return static_cast<std::size_t>(after - pieces_.begin()) - 1;
}

const std::uint8_t* ByteSnapshot::ContiguousAt(std::size_t from, std::size_t& length) const
{
    if (from >= size_) {
        length = 0;
        return nullptr;
    }
    const Piece& piece = pieces_[PieceAt(from)];
    length = piece.count - (from - piece.start);
    return piece.data + (from - piece.start);
}

std::size_t ByteSnapshot::Copy(std::size_t from, std::size_t count, std::uint8_t* to) const
{
    std::size_t copied = 0;
    ForEachSpan(from, from + std::min(count, size_), [&](const std::uint8_t* data, std::size_t n) {
        std::memcpy(to + copied, data, n);
        copied += n;
    });
    return copied;
}
