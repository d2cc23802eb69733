#include "platform/serial/thread/ReadStamps.h"

#include <algorithm>

void TReadStamps::DropTaken(std::uint64_t taken)
{
    while (!fReads.empty() && fReads.front().End <= taken)
        fReads.pop_front();
}

void TReadStamps::Note(std::size_t bytes, const TStamp& stamp)
{
    if (bytes == 0)
        return;
    std::lock_guard lock(fMutex);
    DropTaken(fTaken.load(std::memory_order_acquire));
    fQueued += bytes;
    if (fReads.size() >= kMaxReads) {
        fReads.back().End = fQueued;
        return;
    }
    fReads.push_back({fQueued, stamp});
}

void TReadStamps::TakeReads(std::size_t count, std::vector<TReadPart>& reads)
{
    const std::uint64_t from = fTaken.load(std::memory_order_relaxed);
    const std::uint64_t to = from + count;
    {
        std::lock_guard lock(fMutex);
        DropTaken(from);
        std::uint64_t at = from;
        for (const TRead& read : fReads) {
            if (at >= to)
                break;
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
