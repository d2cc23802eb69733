#pragma once
// DrawnBytes: the bytes one display has drawn since it was last emptied, in
// order, kept without a second copy where they are the channel's buffer.
// They are a run of the buffer (shared, not copied) followed by the bytes
// drawn that the buffer does not hold in that place:
//   - received bytes are buffered and drawn together, so the run grows;
//   - a typed byte is drawn before it is recorded in the buffer: it waits
//     in a small queue until its record moves the run over it;
//   - anything else (a byte drawn but never recorded, recorded but never
//     drawn, or recorded out of turn) ends the sharing: from then on the
//     display keeps its own copy of what it draws, until it starts over.
//
// Threads: plain C++, no locking; the buffer's thread.
// Errors: none; Copy and ForEachSpan of a range beyond Size are caller
// faults (assertion only).
#include "platform/display/ByteChunks.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

class DrawnBytes {
public:
    // The buffer is not owned and must outlive this object.
    explicit DrawnBytes(const ByteChunks& buffer);

    std::size_t Size() const { return (end_ - origin_) + ahead_.size() + own_.Size(); }
    bool Empty() const { return Size() == 0; }
    // Whether every drawn byte is a byte of the buffer (no own copy).
    bool SharesBuffer() const { return shared_ && own_.Empty(); }

    // Empties the display's bytes; the buffer's bytes from `from` on (0 for
    // all of them, the buffer's size for none) are its bytes from now on.
    void StartOver(std::size_t from);
    // The buffer's last count bytes were just appended and are drawn.
    void TakeBuffered(std::size_t count);
    // b is drawn, not (yet) in the buffer.
    void TakeUnbuffered(std::uint8_t b);
    // b was just appended to the buffer.
    void Recorded(std::uint8_t b);

    // Copies the drawn bytes [from, from + count) to `to`.
    void Copy(std::size_t from, std::size_t count, std::uint8_t* to) const;
    // The drawn bytes [from, to) (cut at Size) as a snapshot another thread
    // may read: offset 0 of the snapshot is drawn byte `from`.
    ByteSnapshot Snapshot(std::size_t from, std::size_t to) const;

    // Calls f(const std::uint8_t* data, std::size_t length) for the drawn
    // bytes [from, to) in order, in contiguous pieces.
    template <typename F>
    void ForEachSpan(std::size_t from, std::size_t to, F&& f) const
    {
        assert(from <= to && to <= Size());
        const std::size_t run = end_ - origin_;
        if (from < run) {
            const std::size_t upTo = to < run ? to : run;
            buffer_.ForEachSpan(origin_ + from, origin_ + upTo, f);
            from = upTo;
        }
        if (from >= to)
            return;
        if (!ahead_.empty()) {
            f(reinterpret_cast<const std::uint8_t*>(ahead_.data()) + (from - run), to - from);
            return;
        }
        own_.ForEachSpan(from - run, to - run, f);
    }

private:
    // Ends the sharing: the queue becomes the start of the own copy.
    void Detach();

    // Typed bytes waiting for their record; more than this ends the sharing.
    static constexpr std::size_t kMaxAhead = 64;

    const ByteChunks& buffer_;
    std::size_t origin_ = 0; // the run is buffer [origin_, end_)
    std::size_t end_ = 0;
    bool shared_ = true; // the run still grows with the buffer
    std::string ahead_;  // drawn, to be recorded next (only while shared)
    ByteChunks own_;     // drawn after the sharing ended
};
