/*
 * Runs the blocking side of a port on its own thread and passes results across through one
 * mutex-guarded slot. Each turn of the loop polls, decodes input into the queue, samples the
 * lines, then parks the batch in fPending and sleeps until it has been dispatched or a stop is
 * asked for. fState goes from Idle to Posted to Running and back; whoever moves it out of Posted,
 * the queued call or Stop, dispatches that batch, so it cannot run twice.
 */
#include "platform/serial/ComThread.h"

#include <QObject>
#include <QMetaObject>

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLinePollMs = 20;
// Reading pauses while this many bytes wait unread; the driver holds the rest.
constexpr std::size_t kQueueLimit = 64 * 1024;
// Caps one pass, so that steady input cannot hold up line sampling and the hand-over: four full
// reads of 4096 bytes use it up.
constexpr std::size_t kReadBudget = 16 * 1024;

}

std::shared_ptr<TComThread> TComThread::Start(TComDevice& device, bool watchLines,
                                              TModemInputs lines, QObject* context,
                                              TDispatch dispatch)
{
    std::shared_ptr<TComThread> self(
        new TComThread(device, watchLines, lines, context, std::move(dispatch)));
    if (self->fWake < 0)
        return nullptr;
    // Started only once a shared_ptr owns the object, because HandOver relies on weak_from_this.
    // The raw pointer keeps the thread from owning the object; the destructor joins before the
    // members go.
    self->fThread = std::thread([raw = self.get()] { raw->Run(); });
    return self;
}

TComThread::TComThread(TComDevice& device, bool watchLines, TModemInputs lines,
                       QObject* context, TDispatch dispatch)
    : fDevice(device)
    , fContext(context)
    , fDispatch(std::move(dispatch))
    , fWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , fWatchLines(watchLines)
    , fLines(lines)
{
}

TComThread::~TComThread()
{
    Stop();
    if (fWake >= 0)
        ::close(fWake);
}

std::size_t TComThread::Queued() const
{
    std::lock_guard lock(fMutex);
    return fQueue.size();
}

bool TComThread::Ended() const
{
    std::lock_guard lock(fMutex);
    return fEnded;
}

bool TComThread::HandOverPending() const
{
    std::lock_guard lock(fMutex);
    return fState == TState::Posted;
}

std::size_t TComThread::Read(std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(fMutex);
    const std::size_t n = std::min(count, fQueue.size());
    std::copy_n(fQueue.begin(), n, buffer);
    fQueue.erase(fQueue.begin(), fQueue.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void TComThread::Run()
{
    for (;;) {
        const bool room = Queued() < kQueueLimit;
        struct pollfd fds[2] = {{fDevice.PollHandle(), static_cast<short>(room ? POLLIN : 0), 0},
                                {fWake, POLLIN, 0}};
        // Read does not wake this thread, so a full queue is looked at again every 20 ms; with
        // room and no lines to sample, poll waits without limit.
        const int timeout = fWatchLines || !room ? kLinePollMs : -1;
        const TSysResult polled = SysCall("poll", ::poll(fds, 2, timeout));
        if (!polled.Ok() && polled.Error == EINTR)
            continue;
        // The eventfd is never read and stays signalled, so a stop requested before poll begins
        // still ends the loop.
        if (fds[1].revents != 0)
            break;
        TComEvents events;
        if (!polled.Ok())
            events.DeviceLost = true;
        else if (fds[0].revents != 0)
            ReadAvailable(fds[0].revents, events);
        if (fWatchLines && !events.DeviceLost)
            SampleLines(events);
        if (!events.Empty())
            HandOver(events);
        std::lock_guard lock(fMutex);
        if (events.DeviceLost)
            fEnded = true;
        if (fStopping || fEnded)
            break;
    }
}

void TComThread::ReadAvailable(short revents, TComEvents& events)
{
    if (revents & POLLNVAL) {
        events.DeviceLost = true;
        return;
    }
    std::vector<std::uint8_t> raw(4096);
    std::vector<std::uint8_t> data;
    std::size_t budget = kReadBudget;
    while (budget > 0) {
        const TSysResult r = fDevice.Read(raw.data(), std::min(raw.size(), budget));
        if (r.Error == EINTR)
            continue;
        // Bytes read earlier in this call have lowered the budget, so a hang-up is then left to
        // the next poll and those bytes are handed over first.
        if (r.Error == EAGAIN) {
            // Hung up with nothing left to read: polling again would return
            // at once, forever.
            if ((revents & (POLLHUP | POLLERR)) && budget == kReadBudget)
                events.DeviceLost = true;
            break;
        }
        if (!r.Ok() || r.Value == 0) {
            events.DeviceLost = true;
            break;
        }
        budget -= static_cast<std::size_t>(r.Value);
        data.clear();
        if (fDecoder.Feed(raw.data(), static_cast<std::size_t>(r.Value), data).Breaks > 0)
            events.Break = true;
        std::lock_guard lock(fMutex);
        fQueue.insert(fQueue.end(), data.begin(), data.end());
        // Counts the whole queue, not just this read: with 10 bytes left unread and 5 new ones,
        // the handler is told 15.
        events.RxCount = fQueue.size();
    }
}

void TComThread::SampleLines(TComEvents& events)
{
    TModemInputs now;
    const TSysResult r = fDevice.ReadInputs(now);
    if (r.Error == EIO) {
        events.DeviceLost = true;
        return;
    }
    // Errors other than EIO end the sampling for good but not the thread, which goes on reading
    // data.
    if (!r.Ok()) {
        fWatchLines = false;
        return;
    }
    if (now.Cts != fLines.Cts) {
        events.CtsChanged = true;
        events.Cts = now.Cts;
    }
    if (now.Dsr != fLines.Dsr) {
        events.DsrChanged = true;
        events.Dsr = now.Dsr;
    }
    fLines = now;
}

void TComThread::HandOver(const TComEvents& events)
{
    std::unique_lock lock(fMutex);
    if (fStopping)
        return;
    fPending = events;
    fState = TState::Posted;
    const std::uint64_t seq = ++fSeq;
    std::weak_ptr<TComThread> weak = weak_from_this();
    // Posted with the mutex held: Serve cannot take the batch until the wait below releases it, so
    // its notification is not missed. The weak pointer makes a call that outlives this object do
    // nothing.
    QMetaObject::invokeMethod(
        fContext,
        [weak, seq] {
            if (auto self = weak.lock())
                self->Serve(seq);
        },
        Qt::QueuedConnection);
    fHandled.wait(lock, [this, seq] { return fStopping || fSeq != seq || fState == TState::Idle; });
}

void TComThread::Serve(std::uint64_t seq)
{
    TComEvents events;
    {
        std::lock_guard lock(fMutex);
        if (fSeq != seq || fState != TState::Posted)
            return;
        events = fPending;
        fState = TState::Running;
    }
    // A batch may close the port and drop the last owner of this object.
    auto keep = shared_from_this();
    // Runs unlocked, because a handler may call Read or Stop, which take the same non-recursive
    // mutex.
    fDispatch(events);
    {
        std::lock_guard lock(fMutex);
        if (fSeq == seq && fState == TState::Running)
            fState = TState::Idle;
    }
    fHandled.notify_all();
}

void TComThread::Stop()
{
    TComEvents pending;
    bool serve = false;
    {
        std::lock_guard lock(fMutex);
        if (fStopping)
            return;
        fStopping = true;
        // Leaving Posted here turns the call still in the event loop into a no-op when Serve
        // checks the state. A Stop from inside a handler finds Running and dispatches nothing.
        if (fState == TState::Posted) {
            pending = fPending;
            fState = TState::Running;
            serve = true;
        }
    }
    fHandled.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const TSysResult woken = SysCall("write(eventfd)", ::write(fWake, &one, sizeof one));
    if (serve) {
        pending.CtsChanged = pending.DsrChanged = pending.DeviceLost = false;
        if (!pending.Empty())
            fDispatch(pending);
        std::lock_guard lock(fMutex);
        fState = TState::Idle;
    }
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}
