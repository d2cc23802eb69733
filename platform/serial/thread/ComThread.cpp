#include "platform/serial/thread/ComThread.h"

#include <QObject>
#include <QMetaObject>

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr auto kLinePoll = std::chrono::milliseconds(20);
// One read call at most of a device that marks breaks; a terminal gives far
// less per call.
constexpr std::size_t kMarkedBytes = 64 * 1024;
// Read from the device per wake while no batch is out, before handing over.
constexpr std::size_t kReadBudget = 64 * 1024;

}

std::shared_ptr<TComThread> TComThread::Start(TComDevice& device, bool watchLines,
                                              TModemInputs lines, QObject* context,
                                              TDispatch dispatch)
{
    std::shared_ptr<TComThread> self(
        new TComThread(device, watchLines, lines, context, std::move(dispatch)));
    if (self->fWake < 0)
        return nullptr;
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
    , fCts(lines.Cts)
    , fDsr(lines.Dsr)
    , fReadForm(device.ReadForm())
    , fMarked(fReadForm == TReadForm::Marked ? kMarkedBytes : 0)
{
}

TComThread::~TComThread()
{
    Stop();
    if (fWake >= 0)
        ::close(fWake);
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

std::size_t TComThread::ReadLimited(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t done = fQueue.Take(buffer, std::min(count, fServeLeft));
    fStamps.Taken(done);
    fServeLeft -= done;
    if (fServeLeft == 0 && done == 0)
        fServeLimitHit = true;
    return done;
}

std::size_t TComThread::ReadWithReads(std::uint8_t* buffer, std::size_t count, std::vector<TReadPart>& reads)
{
    const std::size_t done = fQueue.Take(buffer, std::min(count, fServeLeft));
    fStamps.TakeReads(done, reads);
    fServeLeft -= done;
    if (fServeLeft == 0 && done == 0)
        fServeLimitHit = true;
    return done;
}

void TComThread::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const TSysResult woken = SysCall("write(eventfd)", ::write(fWake, &one, sizeof one));
}

void TComThread::Run()
{
    TComEvents next;                // gathered for the next batch
    bool newData = false;           // bytes were queued since the last hand-over
    bool lost = false;
    Clock::time_point nextSample = Clock::now() + kLinePoll;
    for (;;) {
        {
            std::lock_guard lock(fMutex);
            if (fStopping)
                break;
        }
        const std::size_t queued = fQueue.Unclaimed();
        // A device left out of the poll set cannot make poll return at once
        // (a hang-up is reported even without POLLIN asked for). A full
        // queue is looked at again when the batch that is out ends.
        const bool readDevice = !lost && queued < kQueueBytes;
        struct pollfd fds[2] = {{readDevice ? fDevice.PollHandle() : -1, POLLIN, 0},
                                {fWake, POLLIN, 0}};
        int timeout = -1;
        if (fWatchLines && !lost) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextSample - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
        }
        const TSysResult polled = SysCall("poll", ::poll(fds, 2, timeout));
        if (!polled.Ok() && polled.Error == EINTR)
            continue;
        if (!polled.Ok()) {
            lost = true;
            next.DeviceLost = true;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const TSysResult drained =
                SysCall("read(eventfd)", ::read(fWake, &count, sizeof count));
            // The rest of a batch cut at kBatchBytes goes out at once when
            // the UI thread left it to this one; so does a full queue after
            // a handler that took some of it, since the device is not read
            // again before it drains.
            std::lock_guard lock(fMutex);
            const bool full = fQueue.Unclaimed() >= kQueueBytes;
            if (fState == TState::Idle && (fResend || (full && fLastBatchTook))) {
                fResend = false;
                fLastBatchTook = false;
                newData = true;
            }
        }
        if (readDevice && !lost && fds[0].revents != 0) {
            if (ReadAvailable(fds[0].revents, std::min(kReadBudget, kQueueBytes - queued), next) > 0)
                newData = true;
            lost = next.DeviceLost;
        }
        if (fWatchLines && !lost && Clock::now() >= nextSample) {
            SampleLines(next);
            nextSample = Clock::now() + kLinePoll;
            lost = next.DeviceLost;
        }
        if (next.Empty() && !newData)
            continue;
        // RxCount marks new data; HandOver puts in the count still waiting.
        if (newData)
            next.RxCount = 1;
        if (!HandOver(next))
            continue;
        newData = false;
        if (lost) {
            std::lock_guard lock(fMutex);
            fEnded = true;
            break;
        }
    }
}

std::size_t TComThread::ReadAvailable(short revents, std::size_t budget, TComEvents& events)
{
    if (revents & POLLNVAL) {
        events.DeviceLost = true;
        return 0;
    }
    std::size_t taken = 0;
    std::size_t queued = 0;
    while (taken < budget) {
        const TQueuedRead read = ReadIntoQueue(budget - taken, events);
        const TSysResult& r = read.Result;
        queued += read.Queued;
        if (r.Error == EINTR)
            continue;
        if (r.Error == EAGAIN) {
            // Hung up with nothing left to read: polling again would return
            // at once, forever.
            if ((revents & (POLLHUP | POLLERR)) && taken == 0)
                events.DeviceLost = true;
            break;
        }
        if (!r.Ok() || r.Value == 0) {
            events.DeviceLost = true;
            break;
        }
        taken += static_cast<std::size_t>(r.Value);
    }
    return queued;
}

TComThread::TQueuedRead TComThread::ReadIntoQueue(std::size_t most, TComEvents& events)
{
    if (fReadForm == TReadForm::Raw) {
        const std::span<std::uint8_t> room = fQueue.Room();
        const TSysResult r = ReadDevice(room.data(), std::min(room.size(), most));
        const TStamp stamp = StampNow();
        if (!r.Ok() || r.Value <= 0)
            return {r, 0};
        // Noted first: no byte can be taken before its read is known.
        fStamps.Note(static_cast<std::size_t>(r.Value), stamp);
        fQueue.Commit(static_cast<std::size_t>(r.Value));
        return {r, static_cast<std::size_t>(r.Value)};
    }
    const std::span<std::uint8_t> room = fQueue.Room(1 + TParmrkDecoder::kExtraOut);
    const std::size_t count = std::min({room.size() - TParmrkDecoder::kExtraOut, most, fMarked.size()});
    const TSysResult r = ReadDevice(fMarked.data(), count);
    const TStamp stamp = StampNow();
    if (!r.Ok() || r.Value <= 0)
        return {r, 0};
    const TParmrkDecoder::TResult decoded =
        fDecoder.Feed(fMarked.data(), static_cast<std::size_t>(r.Value), room.data());
    if (decoded.Breaks > 0 && !events.Break) {
        events.Break = true;
        events.BreakStamp = stamp;
    }
    fStamps.Note(decoded.Bytes, stamp);
    fQueue.Commit(decoded.Bytes);
    return {r, decoded.Bytes};
}

TSysResult TComThread::ReadDevice(std::uint8_t* buffer, std::size_t count)
{
    return fDevice.Read(buffer, count);
}

void TComThread::SampleLines(TComEvents& events)
{
    TModemInputs now;
    const TSysResult r = fDevice.ReadInputs(now);
    const TStamp stamp = StampNow();
    if (r.Error == EIO) {
        events.DeviceLost = true;
        return;
    }
    if (!r.Ok()) {
        fWatchLines = false;
        return;
    }
    // The driver's change counts catch pulses shorter than the sampling.
    std::optional<TLineCounters> counted;
    if (fCounters) {
        TLineCounters counters;
        if (fDevice.ReadCounters(counters).Ok())
            counted = counters;
        else
            fCounters = false;
    }
    fCts.Sample(now.Cts, counted ? std::optional(counted->Cts) : std::nullopt);
    fDsr.Sample(now.Dsr, counted ? std::optional(counted->Dsr) : std::nullopt);
    // A change still waiting to be handed over keeps the line's next one back.
    if (!events.CtsChanged) {
        if (const auto on = fCts.Next()) {
            events.CtsChanged = true;
            events.Cts = *on;
            events.LinesStamp = stamp;
        }
    }
    if (!events.DsrChanged) {
        if (const auto on = fDsr.Next()) {
            events.DsrChanged = true;
            events.Dsr = *on;
            events.LinesStamp = stamp;
        }
    }
}

bool TComThread::HandOver(TComEvents& next)
{
    std::lock_guard lock(fMutex);
    if (fStopping || fState != TState::Idle) {
        TComEvents lineEvents = next;
        lineEvents.RxCount = 0;
        fLineEventsWaiting = !lineEvents.Empty();
        return false;
    }
    fLineEventsWaiting = false;
    TComEvents events = next;
    next = {};
    // Bytes that the last batch's read loop already took make no event.
    if (events.RxCount > 0)
        events.RxCount = fQueue.Unclaimed() + fLeftUnread;
    if (!events.Empty())
        Post(events);
    return true;
}

void TComThread::Post(const TComEvents& events)
{
    fPending = events;
    fState = TState::Posted;
    const std::uint64_t seq = ++fSeq;
    std::weak_ptr<TComThread> weak = weak_from_this();
    QMetaObject::invokeMethod(
        fContext,
        [weak, seq] {
            if (auto self = weak.lock())
                self->Serve(seq);
        },
        Qt::QueuedConnection);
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
    // The next batch may go out once the handlers have returned, also when
    // one of them raised.
    struct TDone {
        TComThread& self;
        std::uint64_t seq;
        ~TDone()
        {
            const bool took = self.fServeLeft != kBatchBytes;
            self.fServeLeft = kNoServeLimit;
            {
                std::lock_guard lock(self.fMutex);
                if (self.fSeq != seq || self.fState != TState::Running)
                    return;
                self.fState = TState::Idle;
                self.fLeftUnread = self.fQueue.TakenLeft();
                self.fLastBatchTook = took;
                // The rest of a batch cut at kBatchBytes goes out at once:
                // posted from here, without waiting for the event thread to
                // wake up, unless that thread holds line events, which then
                // go with it, so that a flood holds none of them back.
                if (self.fServeLimitHit && !self.fStopping) {
                    TComEvents rest;
                    rest.RxCount = self.fQueue.Unclaimed() + self.fLeftUnread;
                    if (self.fLineEventsWaiting)
                        self.fResend = true;
                    else if (!rest.Empty())
                        self.Post(rest);
                }
            }
            // The queue has room again.
            self.Wake();
        }
    } done{*this, seq};
    fServeLeft = kBatchBytes;
    fServeLimitHit = false;
    fDispatch(events);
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
        if (fState == TState::Posted) {
            pending = fPending;
            fState = TState::Running;
            serve = true;
        }
    }
    Wake();
    // The thread never waits for the UI thread, so it ends at once.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
    if (!serve)
        return;
    pending.CtsChanged = pending.DsrChanged = pending.DeviceLost = false;
    struct TIdle {
        TComThread& self;
        ~TIdle()
        {
            std::lock_guard lock(self.fMutex);
            self.fState = TState::Idle;
        }
    } idle{*this};
    if (!pending.Empty())
        fDispatch(pending);
}
