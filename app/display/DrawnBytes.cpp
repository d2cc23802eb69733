/*
 * Treats the drawn bytes as one sequence: the buffer range [origin_, end_), then the queue ahead_
 * or the copy own_, of which at most one holds bytes. New bytes first try to move end_ or join the
 * queue. When their order no longer matches the buffer, Detach freezes the run and later bytes go
 * to own_, until StartOver shares again.
 */
#include "app/display/DrawnBytes.h"

#include <algorithm>

DrawnBytes::DrawnBytes(const ByteChunks& buffer)
    : buffer_(buffer)
{
}

void DrawnBytes::StartOver(std::size_t from)
{
    assert(from <= buffer_.Size());
    origin_ = from;
    end_ = buffer_.Size();
    shared_ = true;
    ahead_.clear();
    own_.Clear();
}

void DrawnBytes::TakeBuffered(std::size_t count)
{
    assert(count <= buffer_.Size());
    const std::size_t first = buffer_.Size() - count;
    // With end_ at 100 and 5 new bytes, first is 100, so moving end_ to 105 is enough. Bytes
    // waiting in ahead_ rule this out, as they were drawn earlier.
    if (shared_ && ahead_.empty() && end_ == first) {
        end_ = buffer_.Size();
        return;
    }
    Detach();
    buffer_.ForEachSpan(first, buffer_.Size(),
                        [this](const std::uint8_t* data, std::size_t n) { own_.Append(data, n); });
}

void DrawnBytes::TakeUnbuffered(std::uint8_t b)
{
    if (shared_ && ahead_.size() < kMaxAhead) {
        ahead_.push_back(static_cast<char>(b));
        return;
    }
    Detach();
    own_.Append(b);
}

void DrawnBytes::Recorded(std::uint8_t b)
{
    if (!shared_)
        return;
    // The new record must equal the queue's front and sit exactly at index end_; it then passes
    // from queue to run and Size() stays the same.
    if (!ahead_.empty() && static_cast<std::uint8_t>(ahead_.front()) == b && end_ + 1 == buffer_.Size()) {
        ++end_;
        ahead_.erase(0, 1);
        return;
    }
    Detach();
}

void DrawnBytes::Copy(std::size_t from, std::size_t count, std::uint8_t* to) const
{
    ForEachSpan(from, from + count, [&to](const std::uint8_t* data, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k)
            to[k] = data[k];
        to += n;
    });
}

ByteSnapshot DrawnBytes::Snapshot(std::size_t from, std::size_t to) const
{
    ByteSnapshot snapshot;
    to = std::min(to, Size());
    if (from >= to)
        return snapshot;
    const std::size_t run = end_ - origin_;
    if (from < run)
        buffer_.AddTo(snapshot, origin_ + from, origin_ + std::min(to, run));
    if (to <= run)
        return snapshot;
    // With a run of 10, from 8 and to 12 take two bytes from the buffer, then rest is 0 and two
    // more follow.
    const std::size_t rest = std::max(from, run) - run;
    if (!ahead_.empty()) {
        snapshot.AddCopy(reinterpret_cast<const std::uint8_t*>(ahead_.data()) + rest, to - run - rest);
        return snapshot;
    }
    own_.AddTo(snapshot, rest, to - run);
    return snapshot;
}

void DrawnBytes::Detach()
{
    if (!shared_)
        return;
    shared_ = false;
    own_.Append(std::string_view(ahead_));
    ahead_.clear();
}
