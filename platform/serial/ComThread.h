#pragma once
// The event thread of an open serial port. It owns every read from the
// device: it waits in poll on the device and on an eventfd (its stop signal),
// decodes what arrives (data, breaks), queues the data bytes, samples CTS and
// DSR every 20 ms where the device has modem lines, and hands each batch of
// events to the UI thread, then waits until the handlers have run (or until it
// is stopped). A hang-up (read 0, EIO, POLLHUP without data) ends the thread
// after a last batch that reports the lost device; it never spins.
//
// Threads: Start, Read, Stop and the destructor are called on the UI thread,
// which must run the event loop of context's thread for hand-overs to be
// served. The dispatch function runs on the UI thread: from the event loop,
// or inside Stop for a batch that was waiting to be handed over (its line
// changes and device loss left out, since the port is closing). The event
// thread touches no UI object; its only contact is a queued call on context.
#include "platform/serial/ComDevice.h"
#include "platform/serial/ParmrkDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

struct TComEvents {
    std::size_t RxCount = 0;   // bytes waiting in the receive queue, 0: no data event
    bool Break = false;
    bool CtsChanged = false;
    bool Cts = false;
    bool DsrChanged = false;
    bool Dsr = false;
    bool DeviceLost = false;

    bool Empty() const { return RxCount == 0 && !Break && !CtsChanged && !DsrChanged && !DeviceLost; }
};

class TComThread : public std::enable_shared_from_this<TComThread> {
public:
    using TDispatch = std::function<void(const TComEvents&)>;

    // Starts the thread on an open device. watchLines: sample CTS and DSR,
    // starting from lines. context must outlive the thread's hand-overs; the
    // queued calls die with it. nullptr (errno set) when no eventfd could be
    // made.
    static std::shared_ptr<TComThread> Start(TComDevice& device, bool watchLines,
                                             TModemInputs lines, QObject* context,
                                             TDispatch dispatch);
    ~TComThread();

    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Copies at most count received bytes; 0 when none are waiting.
    std::size_t Read(std::uint8_t* buffer, std::size_t count);

    // Stops the thread, serving a hand-over it is waiting on, and joins it.
    // Safe to call again and from inside a dispatch.
    void Stop();

    // Whether the thread has ended by itself (the device was lost).
    bool Ended() const;
    // Whether a batch waits for the UI thread to serve it.
    bool HandOverPending() const;

private:
    enum class TState { Idle, Posted, Running };

    TComThread(TComDevice& device, bool watchLines, TModemInputs lines, QObject* context,
               TDispatch dispatch);

    void Run();
    void ReadAvailable(short revents, TComEvents& events);
    void SampleLines(TComEvents& events);
    void HandOver(const TComEvents& events);
    void Serve(std::uint64_t seq);
    std::size_t Queued() const;

    TComDevice& fDevice;
    QObject* fContext;
    TDispatch fDispatch;
    int fWake = -1;
    bool fWatchLines;
    TModemInputs fLines;       // event thread only
    TParmrkDecoder fDecoder;   // event thread only
    std::thread fThread;

    mutable std::mutex fMutex;
    std::condition_variable fHandled;
    std::deque<std::uint8_t> fQueue;
    bool fStopping = false;
    bool fEnded = false;
    TState fState = TState::Idle;
    std::uint64_t fSeq = 0;
    TComEvents fPending;
};
