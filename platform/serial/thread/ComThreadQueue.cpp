/*
 * Bytes reach the consumer in two stages. Claim, under the mutex, widens the consumer's range of
 * the front chunk to what is committed by then; TakeClaiming then copies from that range without
 * the lock, which works because the producer writes beyond takeEnd_. Commit books its bytes on the
 * last chunk, so it has to follow the Room call that chose that chunk.
 */
#include "platform/serial/thread/ComThreadQueue.h"

#include <algorithm>
#include <cstring>

std::span<std::uint8_t> TComThreadQueue::Room(std::size_t minimum)
{
    std::lock_guard lock(mutex_);
    // A tail shorter than minimum is left unused, so a chunk may end below kChunkBytes; Claim
    // therefore compares with Size.
    if (chunks_.empty() || kChunkBytes - chunks_.back().Size < minimum) {
        if (spares_.empty()) {
            chunks_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes), 0});
        } else {
            chunks_.push_back(std::move(spares_.back()));
            spares_.pop_back();
        }
    }
    TChunk& last = chunks_.back();
    return {last.Data.get() + last.Size, kChunkBytes - last.Size};
}

void TComThreadQueue::Commit(std::size_t count)
{
    std::lock_guard lock(mutex_);
    chunks_.back().Size += count;
    unclaimed_ += count;
}

std::size_t TComThreadQueue::Unclaimed() const
{
    std::lock_guard lock(mutex_);
    return unclaimed_;
}

std::size_t TComThreadQueue::TakeClaiming(std::uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        if (takeAt_ == takeEnd_ && !Claim())
            break;
        const std::size_t n = std::min(takeEnd_ - takeAt_, count - done);
        std::memcpy(buffer + done, takeData_ + takeAt_, n);
        takeAt_ += n;
        done += n;
    }
    return done;
}

bool TComThreadQueue::Claim()
{
    std::lock_guard lock(mutex_);
    if (chunks_.empty())
        return false;
    if (takeEnd_ == chunks_.front().Size) {
        if (chunks_.size() == 1)
            return false;
        TChunk used = std::move(chunks_.front());
        chunks_.pop_front();
        if (spares_.size() < kSpareChunks) {
            used.Size = 0;
            spares_.push_back(std::move(used));
        }
        takeAt_ = 0;
        takeEnd_ = 0;
    }
    const TChunk& front = chunks_.front();
    takeData_ = front.Data.get();
    // With 100 bytes claimed before and Size now 140, unclaimed_ falls by 40.
    unclaimed_ -= front.Size - takeEnd_;
    takeEnd_ = front.Size;
    return takeAt_ < takeEnd_;
}
