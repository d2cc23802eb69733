/*
 * Positions are running byte totals, not lengths: queued_ grows with each noted read, taken_ with
 * each take, and a read is finished once taken_ reaches its End. Both threads prune reads_ under
 * the mutex, while taken_ is atomic so that Taken needs no lock.
 */
#include "platform/serial/thread/ReadStamps.h"

#include <algorithm>

void TReadStamps::DropTaken(std::uint64_t taken)
{
    while (!reads_.empty() && reads_.front().End <= taken)
        reads_.pop_front();
}

void TReadStamps::Note(std::size_t bytes, const TStamp& stamp)
{
    if (bytes == 0)
        return;
    std::lock_guard lock(mutex_);
    DropTaken(taken_.load(std::memory_order_acquire));
    queued_ += bytes;
    if (reads_.size() >= kMaxReads) {
        reads_.back().End = queued_;
        return;
    }
    reads_.push_back({queued_, stamp});
}

void TReadStamps::TakeReads(std::size_t count, std::vector<TReadPart>& reads)
{
    const std::uint64_t from = taken_.load(std::memory_order_relaxed);
    const std::uint64_t to = from + count;
    {
        std::lock_guard lock(mutex_);
        DropTaken(from);
        std::uint64_t at = from;
        for (const TRead& read : reads_) {
            if (at >= to)
                break;
            // With reads ending at 10 and 30, taken_ at 4 and count 10, to is 14 and the parts
            // hold 6 and 4 bytes.
            const std::uint64_t end = std::min<std::uint64_t>(read.End, to);
            reads.push_back({static_cast<std::size_t>(end - at), read.Stamp});
            at = end;
        }
        if (at < to)
            reads.push_back({static_cast<std::size_t>(to - at), StampNow()});
    }
    // The event thread drops what is taken; these reads are done with.
    Taken(count);
}
