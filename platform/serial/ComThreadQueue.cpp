/*
 * Passes bytes from one writer to one reader in fixed-size chunks, taking the lock only for
 * bookkeeping. The writer fills the span from Room unlocked and then publishes it with Commit; the
 * reader copies from the range it has claimed and locks again only when that runs out.
 */
#include "platform/serial/ComThreadQueue.h"

#include <algorithm>
#include <cstring>

std::span<std::uint8_t> TComThreadQueue::Room(std::size_t minimum)
{
    std::lock_guard lock(fMutex);
    // A chunk's tail shorter than minimum is left unused, so minimum must not exceed kChunkBytes.
    if (fChunks.empty() || kChunkBytes - fChunks.back().Size < minimum) {
        if (fSpares.empty()) {
            fChunks.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes), 0});
        } else {
            fChunks.push_back(std::move(fSpares.back()));
            fSpares.pop_back();
        }
    }
    TChunk& last = fChunks.back();
    return {last.Data.get() + last.Size, kChunkBytes - last.Size};
}

void TComThreadQueue::Commit(std::size_t count)
{
    std::lock_guard lock(fMutex);
    fChunks.back().Size += count;
    fUnclaimed += count;
}

std::size_t TComThreadQueue::Unclaimed() const
{
    std::lock_guard lock(fMutex);
    return fUnclaimed;
}

std::size_t TComThreadQueue::TakeClaiming(std::uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        if (fTakeAt == fTakeEnd && !Claim())
            break;
        const std::size_t n = std::min(fTakeEnd - fTakeAt, count - done);
        std::memcpy(buffer + done, fTakeData + fTakeAt, n);
        fTakeAt += n;
        done += n;
    }
    return done;
}

bool TComThreadQueue::Claim()
{
    std::lock_guard lock(fMutex);
    if (fChunks.empty())
        return false;
    if (fTakeEnd == fChunks.front().Size) {
        // The sole chunk is kept even when used up, since the writer may still be filling its
        // tail.
        if (fChunks.size() == 1)
            return false;
        TChunk used = std::move(fChunks.front());
        fChunks.pop_front();
        if (fSpares.size() < kSpareChunks) {
            used.Size = 0;
            fSpares.push_back(std::move(used));
        }
        fTakeAt = 0;
        fTakeEnd = 0;
    }
    const TChunk& front = fChunks.front();
    fTakeData = front.Data.get();
    // Only newly committed bytes are claimed: if 60 of 100 were claimed before, fUnclaimed drops
    // by 40.
    fUnclaimed -= front.Size - fTakeEnd;
    fTakeEnd = front.Size;
    return fTakeAt < fTakeEnd;
}
