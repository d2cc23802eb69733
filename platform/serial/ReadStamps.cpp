/*
 * Finds the stamp of the oldest untaken byte by comparing running byte totals with the end of each
 * noted read.
 */
#include "platform/serial/ReadStamps.h"

// Callers hold fMutex.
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
    // When full, the newest entry grows, so these bytes get its earlier stamp.
    if (fReads.size() >= kMaxReads) {
        fReads.back().End = fQueued;
        return;
    }
    fReads.push_back({fQueued, stamp});
}

bool TReadStamps::Find(TStamp& stamp, std::size_t& left)
{
    const std::uint64_t taken = fTaken.load(std::memory_order_relaxed);
    std::lock_guard lock(fMutex);
    DropTaken(taken);
    if (fReads.empty())
        return false;
    stamp = fReads.front().Stamp;
    // End 30 with 12 taken leaves 18.
    left = static_cast<std::size_t>(fReads.front().End - taken);
    return true;
}
