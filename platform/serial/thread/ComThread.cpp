#include "platform/serial/thread/ComThread.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr auto kLinePoll = std::chrono::milliseconds(20);
// One read call at most of a device that marks breaks; a terminal gives far
// less per call.
constexpr std::size_t kMarkedBytes = 64 * 1024;
// Read from the device per wake while no batch is out, before handing over:
// one batch's worth.
constexpr std::size_t kReadBudget = TComThread::kBatchBytes;

}

std::shared_ptr<TComThread> TComThread::Start(TComDevice& device, bool watchLines, TModemInputs lines,
                                              QObject* context, TDispatch dispatch)
{
    std::shared_ptr<TComThread> self(new TComThread(device, watchLines, lines, context, std::move(dispatch)));
    if (self->wake_ < 0)
        return nullptr;
    self->thread_ = std::thread([raw = self.get()] { raw->Run(); });
    return self;
}

TComThread::TComThread(TComDevice& device, bool watchLines, TModemInputs lines, QObject* context,
                       TDispatch dispatch)
    : device_(device)
    , context_(context)
    , dispatch_(std::move(dispatch))
    , wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , watchLines_(watchLines)
    , cts_(lines.Cts)
    , dsr_(lines.Dsr)
    , readForm_(device.ReadForm())
    , marked_(readForm_ == TReadForm::Marked ? kMarkedBytes : 0)
{
}

TComThread::~TComThread()
{
    Stop();
    if (wake_ >= 0)
        ::close(wake_);
}

bool TComThread::Ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

bool TComThread::HandOverPending() const
{
    std::lock_guard lock(mutex_);
    return state_ == TState::Posted;
}

std::size_t TComThread::ReadLimited(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t done = queue_.Take(buffer, std::min(count, serveLeft_));
    stamps_.Taken(done);
    serveLeft_ -= done;
    if (serveLeft_ == 0 && done == 0)
        serveLimitHit_ = true;
    return done;
}

std::size_t TComThread::ReadWithReads(std::uint8_t* buffer, std::size_t count, std::vector<TReadPart>& reads)
{
    const std::size_t done = queue_.Take(buffer, std::min(count, serveLeft_));
    stamps_.TakeReads(done, reads);
    serveLeft_ -= done;
    if (serveLeft_ == 0 && done == 0)
        serveLimitHit_ = true;
    return done;
}

void TComThread::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const TSysResult woken = SysCall("write(eventfd)", ::write(wake_, &one, sizeof one));
}

void TComThread::Run()
{
    TComEvents next;      // gathered for the next batch
    bool newData = false; // bytes were queued since the last hand-over
    bool lost = false;
    Clock::time_point nextSample = Clock::now() + kLinePoll;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
        }
        const std::size_t queued = queue_.Unclaimed();
        // A device left out of the poll set cannot make poll return at once
        // (a hang-up is reported even without POLLIN asked for). A full
        // queue is looked at again when the batch that is out ends.
        const bool readDevice = !lost && queued < kQueueBytes;
        struct pollfd fds[2] = {{readDevice ? device_.PollHandle() : -1, POLLIN, 0}, {wake_, POLLIN, 0}};
        int timeout = -1;
        if (watchLines_ && !lost) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextSample - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
        }
        const TSysResult polled = SysCall("poll", ::poll(fds, 2, timeout));
        if (!polled.Ok() && polled.Error == EINTR)
            continue;
        if (!polled.Ok()) {
            lost = true;
            next.DeviceLost = true;
            next.LostBy = polled;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const TSysResult drained =
                SysCall("read(eventfd)", ::read(wake_, &count, sizeof count));
            // The rest of a batch cut at kBatchBytes goes out at once when
            // the UI thread left it to this one; so does a full queue after
            // a handler that took some of it, since the device is not read
            // again before it drains.
            std::lock_guard lock(mutex_);
            const bool full = queue_.Unclaimed() >= kQueueBytes;
            if (state_ == TState::Idle && (resend_ || (full && lastBatchTook_))) {
                resend_ = false;
                lastBatchTook_ = false;
                newData = true;
            }
        }
        if (readDevice && !lost && fds[0].revents != 0) {
            if (ReadAvailable(fds[0].revents, std::min(kReadBudget, kQueueBytes - queued), next) > 0)
                newData = true;
            lost = next.DeviceLost;
        }
        if (watchLines_ && !lost && Clock::now() >= nextSample) {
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
            std::lock_guard lock(mutex_);
            ended_ = true;
            break;
        }
    }
}

std::size_t TComThread::ReadAvailable(short revents, std::size_t budget, TComEvents& events)
{
    if (revents & POLLNVAL) {
        events.DeviceLost = true;
        events.LostBy = SysFailure(kHangUpStep, EIO);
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
            if ((revents & (POLLHUP | POLLERR)) && taken == 0) {
                events.DeviceLost = true;
                events.LostBy = SysFailure(kHangUpStep, EIO);
            }
            break;
        }
        if (!r.Ok() || r.Value == 0) {
            events.DeviceLost = true;
            events.LostBy = r.Ok() ? SysFailure(kHangUpStep, EIO) : r;
            break;
        }
        taken += static_cast<std::size_t>(r.Value);
    }
    return queued;
}

TComThread::TQueuedRead TComThread::ReadIntoQueue(std::size_t most, TComEvents& events)
{
    if (readForm_ == TReadForm::Raw) {
        const std::span<std::uint8_t> room = queue_.Room();
        const TSysResult r = ReadDevice(room.data(), std::min(room.size(), most));
        const TStamp stamp = StampNow();
        if (!r.Ok() || r.Value <= 0)
            return {r, 0};
        // Noted first: no byte can be taken before its read is known.
        stamps_.Note(static_cast<std::size_t>(r.Value), stamp);
        queue_.Commit(static_cast<std::size_t>(r.Value));
        return {r, static_cast<std::size_t>(r.Value)};
    }
    const std::span<std::uint8_t> room = queue_.Room(1 + TParmrkDecoder::kExtraOut);
    const std::size_t count = std::min({room.size() - TParmrkDecoder::kExtraOut, most, marked_.size()});
    const TSysResult r = ReadDevice(marked_.data(), count);
    const TStamp stamp = StampNow();
    if (!r.Ok() || r.Value <= 0)
        return {r, 0};
    const TParmrkDecoder::TResult decoded =
        decoder_.Feed(marked_.data(), static_cast<std::size_t>(r.Value), room.data());
    if (decoded.Breaks > 0 && !events.Break) {
        events.Break = true;
        events.BreakStamp = stamp;
    }
    stamps_.Note(decoded.Bytes, stamp);
    queue_.Commit(decoded.Bytes);
    return {r, decoded.Bytes};
}

TSysResult TComThread::ReadDevice(std::uint8_t* buffer, std::size_t count)
{
    return device_.Read(buffer, count);
}

void TComThread::SampleLines(TComEvents& events)
{
    TModemInputs now;
    const TSysResult r = device_.ReadInputs(now);
    const TStamp stamp = StampNow();
    if (r.Error == EIO) {
        events.DeviceLost = true;
        events.LostBy = r;
        return;
    }
    if (!r.Ok()) {
        watchLines_ = false;
        return;
    }
    // The driver's change counts catch pulses shorter than the sampling.
    std::optional<TLineCounters> counted;
    if (counters_) {
        TLineCounters counters;
        if (device_.ReadCounters(counters).Ok())
            counted = counters;
        else
            counters_ = false;
    }
    cts_.Sample(now.Cts, counted ? std::optional(counted->Cts) : std::nullopt);
    dsr_.Sample(now.Dsr, counted ? std::optional(counted->Dsr) : std::nullopt);
    // A change still waiting to be handed over keeps the line's next one back.
    if (!events.CtsChanged) {
        if (const auto on = cts_.Next()) {
            events.CtsChanged = true;
            events.Cts = *on;
            events.LinesStamp = stamp;
        }
    }
    if (!events.DsrChanged) {
        if (const auto on = dsr_.Next()) {
            events.DsrChanged = true;
            events.Dsr = *on;
            events.LinesStamp = stamp;
        }
    }
}

bool TComThread::HandOver(TComEvents& next)
{
    std::lock_guard lock(mutex_);
    if (stopping_ || state_ != TState::Idle) {
        TComEvents lineEvents = next;
        lineEvents.RxCount = 0;
        lineEventsWaiting_ = !lineEvents.Empty();
        return false;
    }
    lineEventsWaiting_ = false;
    TComEvents events = next;
    next = {};
    // Bytes that the last batch's read loop already took make no event.
    if (events.RxCount > 0)
        events.RxCount = queue_.Unclaimed() + leftUnread_;
    if (!events.Empty())
        Post(events);
    return true;
}

void TComThread::Post(const TComEvents& events)
{
    pending_ = events;
    state_ = TState::Posted;
    const std::uint64_t seq = ++seq_;
    std::weak_ptr<TComThread> weak = weak_from_this();
    QMetaObject::invokeMethod(
        context_,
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
        std::lock_guard lock(mutex_);
        if (seq_ != seq || state_ != TState::Posted)
            return;
        events = pending_;
        state_ = TState::Running;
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
            const bool took = self.serveLeft_ != kBatchBytes;
            self.serveLeft_ = kNoServeLimit;
            {
                std::lock_guard lock(self.mutex_);
                if (self.seq_ != seq || self.state_ != TState::Running)
                    return;
                self.state_ = TState::Idle;
                self.leftUnread_ = self.queue_.TakenLeft();
                self.lastBatchTook_ = took;
                // The rest of a batch cut at kBatchBytes goes out at once:
                // posted from here, without waiting for the event thread to
                // wake up, unless that thread holds line events, which then
                // go with it, so that a flood holds none of them back.
                if (self.serveLimitHit_ && !self.stopping_) {
                    TComEvents rest;
                    rest.RxCount = self.queue_.Unclaimed() + self.leftUnread_;
                    if (self.lineEventsWaiting_)
                        self.resend_ = true;
                    else if (!rest.Empty())
                        self.Post(rest);
                }
            }
            // The queue has room again.
            self.Wake();
        }
    } done{*this, seq};
    serveLeft_ = kBatchBytes;
    serveLimitHit_ = false;
    dispatch_(events);
}

void TComThread::Stop()
{
    TComEvents pending;
    bool serve = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
        if (state_ == TState::Posted) {
            pending = pending_;
            state_ = TState::Running;
            serve = true;
        }
    }
    Wake();
    // The thread never waits for the UI thread, so it ends at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    if (!serve)
        return;
    pending.CtsChanged = pending.DsrChanged = pending.DeviceLost = false;
    struct TIdle {
        TComThread& self;
        ~TIdle()
        {
            std::lock_guard lock(self.mutex_);
            self.state_ = TState::Idle;
        }
    } idle{*this};
    if (!pending.Empty())
        dispatch_(pending);
}
