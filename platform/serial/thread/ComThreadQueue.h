#pragma once
// The received bytes of an open port on their way from its event thread (the
// producer) to the UI thread (the consumer): a queue of chunks of a fixed
// size. The producer reads the device straight into the free room at the end
// of the last chunk and then commits what it wrote; the consumer copies out
// from the front. A chunk the consumer has used up goes back to a small pool
// of spares for the producer to fill again, so a flood neither reallocates
// nor copies the bytes on the way.
//
// Threads: Room and Commit on the producer's thread only, Take and
// TakenLeft on the consumer's thread only, Unclaimed on either. Only the
// producer writes into a chunk, and only into the room it was given, which
// the consumer never reads before the Commit; the consumer never drops the
// last chunk, the one the producer writes into.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class TComThreadQueue {
public:
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    TComThreadQueue() = default;
    TComThreadQueue(const TComThreadQueue&) = delete;
    TComThreadQueue& operator=(const TComThreadQueue&) = delete;

    // Producer: free room at the end of the queue, at least minimum bytes
    // (1 <= minimum <= kChunkBytes) and at most what is left of a chunk.
    std::span<std::uint8_t> Room(std::size_t minimum = 1);
    // Producer: makes the first count bytes of the last Room readable.
    void Commit(std::size_t count);

    // Consumer: copies at most count queued bytes; 0 when none are waiting.
    // Inline: the receive handler may take one byte per call.
    std::size_t Take(std::uint8_t* buffer, std::size_t count)
    {
        if (count == 1 && takeAt_ < takeEnd_) {
            *buffer = takeData_[takeAt_++];
            return 1;
        }
        return TakeClaiming(buffer, count);
    }
    // Consumer: bytes it claimed from the queue and has not taken yet.
    std::size_t TakenLeft() const { return takeEnd_ - takeAt_; }

    // Committed bytes the consumer has not claimed yet.
    std::size_t Unclaimed() const;

private:
    struct TChunk {
        std::unique_ptr<std::uint8_t[]> Data;
        std::size_t Size = 0;
    };
    // Spare chunks kept for reuse; more go back to the system.
    static constexpr std::size_t kSpareChunks = 4;

    std::size_t TakeClaiming(std::uint8_t* buffer, std::size_t count);
    // Extends the consumer's range to what was committed since, moving on to
    // the next chunk when the front one is used up; false when nothing is.
    bool Claim();

    mutable std::mutex mutex_;
    std::deque<TChunk> chunks_; // the consumer reads the front
    std::vector<TChunk> spares_;
    std::size_t unclaimed_ = 0;

    // Consumer only: its range [takeAt_, takeEnd_) of the front chunk.
    const std::uint8_t* takeData_ = nullptr;
    std::size_t takeAt_ = 0;
    std::size_t takeEnd_ = 0;
};
