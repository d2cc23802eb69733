#pragma once
// ByteSnapshot: a read-only view of stored bytes that another thread may read
// while their owner goes on appending, starts over or clears: it shares the
// blocks it covers (they live until the last snapshot of them goes), and
// appended bytes land beyond the bytes it covers. Made on the owner's
// thread (ByteChunks::AddTo, DrawnBytes::Snapshot); read from any one thread.
//
// Offsets run from 0 to Size() over the snapshot's pieces in order.
//
// Threads: build on the owner's thread, then hand over; reading is const.
// Errors: ranges beyond Size() are cut at Size().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ByteSnapshot {
public:
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    // Appends `count` bytes at `data`, kept alive by `owner`.
    void AddShared(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t count);
    // Appends a copy of `count` bytes.
    void AddCopy(const std::uint8_t* data, std::size_t count);

    // Calls f(const std::uint8_t* data, std::size_t length) for the bytes
    // [from, to) in order, one call per piece they touch.
    template <typename F>
    void ForEachSpan(std::size_t from, std::size_t to, F&& f) const
    {
        if (to > size_)
            to = size_;
        if (from >= to)
            return;
        for (std::size_t k = PieceAt(from); from < to; ++k) {
            const Piece& piece = pieces_[k];
            const std::size_t at = from - piece.start;
            const std::size_t n = (piece.count - at < to - from) ? piece.count - at : to - from;
            f(piece.data + at, n);
            from += n;
        }
    }

    // The contiguous bytes from `from` to the end of the piece holding it
    // (length 0 at or beyond Size()).
    const std::uint8_t* ContiguousAt(std::size_t from, std::size_t& length) const;

    // Copies the bytes [from, from + count) (cut at Size()) to `to`;
    // returns the number copied.
    std::size_t Copy(std::size_t from, std::size_t count, std::uint8_t* to) const;

private:
    struct Piece {
        const std::uint8_t* data;
        std::size_t start; // offset of data[0] in the snapshot
        std::size_t count;
    };
    std::size_t PieceAt(std::size_t offset) const;

    std::vector<Piece> pieces_;
    std::vector<std::shared_ptr<const void>> owners_;
    std::size_t size_ = 0;
};
