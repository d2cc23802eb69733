#pragma once
// The stamps of the device reads whose bytes wait in a port's queue: the
// event thread notes each read (how many data bytes it queued, when it
// returned), and the UI thread asks, for the next byte it will take, the
// stamp of the read it came from and how many bytes of that read are left.
// So a reader can hand on each read as the event thread made it.
//
// Bounded: reads the UI thread has taken past are dropped as new ones are
// noted; should kMaxReads be waiting at once (a flood of tiny reads into a
// UI thread that does not take them), a new read joins the last one and
// keeps that one's stamp.
//
// Threads: Note on the event thread, Taken and Find on the UI thread.
#include "platform/serial/Stamp.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

class TReadStamps {
public:
    static constexpr std::size_t kMaxReads = 64 * 1024;

    // Event thread: a read that queued bytes data bytes.
    void Note(std::size_t bytes, const TStamp& stamp);

    // UI thread: count more bytes were taken from the queue. Inline: it
    // runs for every byte taken one at a time.
    void Taken(std::size_t count)
    {
        fTaken.store(fTaken.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }

    // UI thread: the read the next byte to take came from; false when no
    // noted read holds it.
    bool Find(TStamp& stamp, std::size_t& left);

private:
    struct TRead {
        std::uint64_t End;   // bytes queued up to the end of this read
        TStamp Stamp;
    };

    void DropTaken(std::uint64_t taken);

    std::atomic<std::uint64_t> fTaken{0};
    std::mutex fMutex;
    std::deque<TRead> fReads;
    std::uint64_t fQueued = 0;   // event thread, under fMutex
};
