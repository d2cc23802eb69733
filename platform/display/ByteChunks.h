#pragma once
// ByteChunks: an append-only byte string kept in fixed-size blocks, so it
// never copies or doubles when it grows: its peak memory is its size rounded
// up to one block. Iterate it block by block with ForEachBlock (or a range of
// it with ForEachSpan), copy a range out with Copy, or read byte by byte with
// operator[]. A ByteSnapshot of a range (AddTo) lets another thread read
// those bytes while this object goes on growing or is cleared.
//
// Threads: plain C++, no locking; use from one thread.
// Errors: operator[] out of range is a caller fault (assertion only); Append
// throws std::system_error when no memory is left.
#include "platform/display/BlockMemory.h"
#include "platform/display/ByteSnapshot.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ByteChunks {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 18;

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    void Append(std::uint8_t b)
    {
        if (used_ == kBlockBytes)
            Grow();
        current_[used_++] = b;
        ++size_;
    }

    // Appends count bytes, one copy per block they fill.
    void Append(const std::uint8_t* bytes, std::size_t count);

    void Append(std::string_view bytes)
    {
        Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    std::uint8_t operator[](std::size_t i) const
    {
        assert(i < size_);
        return blocks_[i / kBlockBytes]->Bytes()[i % kBlockBytes];
    }

    // Calls f(const std::uint8_t* data, std::size_t length) for each block in
    // order. f must not change this object.
    template <typename F>
    void ForEachBlock(F&& f) const
    {
        std::size_t left = size_;
        for (const auto& block : blocks_) {
            const std::size_t n = left < kBlockBytes ? left : kBlockBytes;
            if (n == 0)
                return;
            f(static_cast<const std::uint8_t*>(block->Bytes()), n);
            left -= n;
        }
    }

    // Calls f(const std::uint8_t* data, std::size_t length) for the bytes
    // [from, to) in order, one call per block they touch. f must not change
    // this object. A range beyond the end is cut at the end.
    template <typename F>
    void ForEachSpan(std::size_t from, std::size_t to, F&& f) const
    {
        if (to > size_)
            to = size_;
        while (from < to) {
            const std::size_t at = from % kBlockBytes;
            const std::size_t room = kBlockBytes - at;
            const std::size_t n = to - from < room ? to - from : room;
            f(static_cast<const std::uint8_t*>(blocks_[from / kBlockBytes]->Bytes()) + at, n);
            from += n;
        }
    }

    // Copies the bytes [from, from + count) to `to`; the range must lie
    // inside the string.
    void Copy(std::size_t from, std::size_t count, std::uint8_t* to) const
    {
        assert(from + count <= size_);
        ForEachSpan(from, from + count, [&to](const std::uint8_t* data, std::size_t n) {
            std::memcpy(to, data, n);
            to += n;
        });
    }

    // Appends the bytes [from, to) (cut at the end) to a snapshot, sharing
    // the blocks that hold them.
    void AddTo(ByteSnapshot& snapshot, std::size_t from, std::size_t to) const;

    // Copies the whole content into one string (tests, small buffers).
    std::string ToString() const
    {
        std::string out;
        out.reserve(size_);
        ForEachBlock([&](const std::uint8_t* data, std::size_t n) {
            out.append(reinterpret_cast<const char*>(data), n);
        });
        return out;
    }

    // Empties the string and frees every block (those a snapshot holds go
    // with the snapshot).
    void Clear()
    {
        blocks_.clear();
        blocks_.shrink_to_fit();
        size_ = 0;
        current_ = nullptr;
        used_ = kBlockBytes;
    }

private:
    // Starts a new block (out of line, so the append stays small).
    void Grow();

    // Shared so that snapshots keep the blocks they read.
    std::vector<std::shared_ptr<const BlockMemory>> blocks_;
    std::size_t size_ = 0;
    std::uint8_t* current_ = nullptr; // the last block
    std::size_t used_ = kBlockBytes;  // bytes used in the last block
};
