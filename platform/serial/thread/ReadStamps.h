#pragma once
// The stamps of the device reads whose bytes wait in a port's queue: the
// event thread notes each read (how many data bytes it queued, when it
// returned), and the UI thread, taking bytes, learns which reads they came
// from. So a reader can hand on each read as the event thread made it.
//
// Bounded: reads the UI thread has taken past are dropped as new ones are
// noted; should kMaxReads be waiting at once (a flood of tiny reads into a
// UI thread that does not take them), a new read joins the last one and
// keeps that one's stamp.
//
// Threads: Note on the event thread, Taken and TakeReads on the UI thread.
#include "platform/serial/thread/Stamp.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class TReadStamps {
public:
    static constexpr std::size_t kMaxReads = 64 * 1024;

    // Event thread: a read that queued bytes data bytes.
    void Note(std::size_t bytes, const TStamp& stamp);

    // UI thread: count more bytes were taken from the queue. Inline: it
    // runs for every byte taken one at a time.
    void Taken(std::size_t count)
    {
        taken_.store(taken_.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }

    // UI thread: as Taken, appending to reads the reads the count bytes came
    // from, in order (a read cut by an earlier take counts its rest). Bytes
    // of no noted read come as one part stamped now.
    void TakeReads(std::size_t count, std::vector<TReadPart>& reads);

private:
    struct TRead {
        std::uint64_t End; // bytes queued up to the end of this read
        TStamp Stamp;
    };

    void DropTaken(std::uint64_t taken);

    std::atomic<std::uint64_t> taken_{0};
    std::mutex mutex_;
    std::deque<TRead> reads_;
    std::uint64_t queued_ = 0; // event thread, under mutex_
};
