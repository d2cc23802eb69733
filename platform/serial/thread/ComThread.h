#pragma once
// The event thread of an open serial port. It owns every read from the
// device: it waits in poll on the device and on an eventfd (its stop and
// "batch handled" signal), decodes what arrives (data, breaks), queues the
// data bytes, samples CTS and DSR every 20 ms where the device has modem
// lines (with the driver's change counts where it keeps them, so that a pulse
// between two samples still shows as two changes), and hands each batch of events to the UI thread. One batch is
// out at a time: the next is handed over only once the handlers of the last have returned (or the thread is
// stopped). While a batch is handled the thread goes on reading, so the receive handler's read loop also gets what
// arrives while it runs, and a UI thread that is busy for a while (a long print job, a redraw of a large buffer)
// loses nothing: the queue holds up to kQueueBytes before the rest waits in the driver. The reads of one batch
// give at most kBatchBytes; what is left then comes with a batch of its own
// at once (posted by the UI thread as the cut batch ends, or by the event
// thread together with the line events it found meanwhile), so other events
// get their turn during a flood and no line event waits for it to end. A hang-up (read 0,
// EIO, POLLHUP without data) ends the thread after a last batch that reports
// the lost device and why (the failed read, or kHangUpStep EIO for a device
// that just went quiet); it never spins.
//
// Received bytes pass to the UI thread through a queue of fixed-size,
// recycled chunks (TComThreadQueue): a device that reads raw is read straight
// into the queue, one that marks breaks (PARMRK) is decoded into it from one
// read buffer. Every read of the device happens in ReadDevice. A one-byte
// Read takes no lock.
//
// Threads: Start, Read, Stop and the destructor are called on the UI thread,
// which must run the event loop of context's thread for hand-overs to be
// served. The dispatch function runs on the UI thread: from the event loop,
// or inside Stop for a batch that was waiting to be handed over (its line
// changes and device loss left out, since the port is closing). The event
// thread touches no UI object; its only contact is a queued call on context,
// which the UI thread also makes for the rest of a cut batch.
#include "platform/serial/ComDevice.h"
#include "platform/serial/thread/ComThreadQueue.h"
#include "platform/serial/thread/LineWatch.h"
#include "platform/serial/thread/ParmrkDecoder.h"
#include "platform/serial/thread/ReadStamps.h"
#include "platform/serial/thread/Stamp.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

struct TComEvents {
    std::size_t RxCount = 0; // bytes waiting to be read, 0: no data event
    bool Break = false;
    bool CtsChanged = false;
    bool Cts = false;
    bool DsrChanged = false;
    bool Dsr = false;
    bool DeviceLost = false;
    TSysResult LostBy; // with DeviceLost: the failure that ended the device
    TStamp BreakStamp; // when the read with the (first) break returned
    TStamp LinesStamp; // when the line change was seen

    bool Empty() const { return RxCount == 0 && !Break && !CtsChanged && !DsrChanged && !DeviceLost; }
};

class TComThread : public std::enable_shared_from_this<TComThread> {
public:
    using TDispatch = std::function<void(const TComEvents&)>;

    // The step of a loss without a failed call: a read of 0, a hang-up the
    // poll reports.
    static constexpr char kHangUpStep[] = "hang-up";

    // Received bytes the thread keeps for the UI thread before it stops
    // reading the device: minutes of the fastest line rate.
    static constexpr std::size_t kQueueBytes = 8 * 1024 * 1024;
    // Bytes the reads inside one batch's handlers give at most. In a flood
    // each batch wakes the UI thread: at 100 MiB/s a port, 256 KiB makes
    // that 400 times a second.
    static constexpr std::size_t kBatchBytes = 256 * 1024;

    // Starts the thread on an open device. watchLines: sample CTS and DSR,
    // starting from lines. context must outlive the thread's hand-overs; the
    // queued calls die with it. nullptr (errno set) when no eventfd could be
    // made.
    static std::shared_ptr<TComThread> Start(TComDevice& device, bool watchLines, TModemInputs lines,
                                             QObject* context, TDispatch dispatch);
    ~TComThread();

    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Copies at most count received bytes; 0 when none are waiting.
    std::size_t Read(std::uint8_t* buffer, std::size_t count)
    {
        if (count == 1 && serveLeft_ > 0 && queue_.TakenLeft() > 0) {
            --serveLeft_;
            stamps_.Taken(1);
            return queue_.Take(buffer, 1);
        }
        return ReadLimited(buffer, count);
    }
    // As Read, appending to reads the device reads the bytes came from, each
    // with the time it returned (stamped by this thread before anything
    // else).
    std::size_t ReadWithReads(std::uint8_t* buffer, std::size_t count, std::vector<TReadPart>& reads);

    // Stops the thread, serving a hand-over it is waiting on, and joins it.
    // Safe to call again and from inside a dispatch.
    void Stop();

    // Whether the thread has ended by itself (the device was lost).
    bool Ended() const;
    // Whether a batch waits for the UI thread to serve it.
    bool HandOverPending() const;

private:
    enum class TState { Idle, Posted, Running };
    // More than can ever be read: no limit.
    static constexpr std::size_t kNoServeLimit = static_cast<std::size_t>(-1);
    using Clock = std::chrono::steady_clock;

    TComThread(TComDevice& device, bool watchLines, TModemInputs lines, QObject* context, TDispatch dispatch);

    std::size_t ReadLimited(std::uint8_t* buffer, std::size_t count);
    void Run();
    // Reads what the device has, at most budget bytes' worth of reads;
    // returns the number of data bytes queued.
    std::size_t ReadAvailable(short revents, std::size_t budget, TComEvents& events);
    struct TQueuedRead {
        TSysResult Result;      // of the device's read
        std::size_t Queued = 0; // data bytes it put in the queue
    };
    // Reads the device once, at most most bytes, into the queue (decoding a
    // marked read); a break in it sets events.Break.
    TQueuedRead ReadIntoQueue(std::size_t most, TComEvents& events);
    // The one place where the device is read.
    TSysResult ReadDevice(std::uint8_t* buffer, std::size_t count);
    void SampleLines(TComEvents& events);
    // Hands events over when no batch is out; false when one is.
    bool HandOver(TComEvents& events);
    // Posts a batch to the UI thread; mutex_ held, no batch out.
    void Post(const TComEvents& events);
    void Serve(std::uint64_t seq);
    void Wake();

    TComDevice& device_;
    QObject* context_;
    TDispatch dispatch_;
    int wake_ = -1;
    bool watchLines_;
    TLineWatch cts_;       // event thread only
    TLineWatch dsr_;       // event thread only
    bool counters_ = true; // event thread only: the device may count changes
    const TReadForm readForm_;
    TParmrkDecoder decoder_;           // event thread only
    std::vector<std::uint8_t> marked_; // event thread only: a read to decode
    TComThreadQueue queue_;
    TReadStamps stamps_;
    // UI thread only: what Read may still give in the batch being handled
    // (no limit outside a batch), and whether it refused bytes for that.
    std::size_t serveLeft_ = kNoServeLimit;
    bool serveLimitHit_ = false;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::size_t leftUnread_ = 0;     // claimed bytes the last batch left unread
    bool resend_ = false;            // the rest of a cut batch is left to the event thread
    bool lineEventsWaiting_ = false; // the event thread holds line events for the next batch
    bool lastBatchTook_ = false;     // the last batch's handlers read something
    bool stopping_ = false;
    bool ended_ = false;
    TState state_ = TState::Idle;
    std::uint64_t seq_ = 0;
    TComEvents pending_;
};
