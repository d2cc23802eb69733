/*
 * Works through a queue of send jobs, of which only the front one sends. Pump steps that job until
 * the time slice is used up, too much waits for the port, or the job wants a delay or an answer;
 * timer_ or the answer then sets it going again. TakeReceived and AnswerWaitOver pass an answer,
 * or its absence, to the job, and like Pump they give the result to Apply. Job calls that get the
 * line run inside Guarded, which turns an exception or a port failure into the end of the whole
 * queue.
 */
#include "app/send/ChannelSender.h"

#include "app/send/BytesJob.h"

#include <exception>

TChannelSender::TChannelSender(TPort port, QObject* parent)
    : QObject(parent)
    , port_(std::move(port))
{
    timer_.setSingleShot(true);
    answerTimer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Pump(); });
    connect(&answerTimer_, &QTimer::timeout, this, [this] { AnswerWaitOver(); });
}

TChannelSender::~TChannelSender() = default;

void TChannelSender::Type(std::span<const std::uint8_t> bytes)
{
    if (jobs_.empty()) {
        port_.Line.Send(bytes);
        return;
    }
    auto* last = dynamic_cast<TBytesJob*>(jobs_.back().get());
    // Keys join only a typed job that still waits: with a size above 1 the last job is not the
    // front one. Keys typed one by one behind a paste thus become a single job.
    if (last && last->Typed() && jobs_.size() > 1) {
        last->Append(bytes);
        return;
    }
    jobs_.push_back(std::make_unique<TBytesJob>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), true));
}

void TChannelSender::SendBytes(std::vector<std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    Add(std::make_unique<TBytesJob>(std::move(bytes), false));
}

void TChannelSender::Add(std::unique_ptr<TSendJob> job)
{
    jobs_.push_back(std::move(job));
    // Only a first job needs a push; later ones are reached when those before them finish.
    if (jobs_.size() == 1)
        Pump();
}

// Starting a running QTimer restarts it, so one wake-up at most is pending and the latest interval
// counts. With 0, Pump runs once the event loop has control again.
void TChannelSender::Schedule(int ms)
{
    timer_.start(ms);
}

// Returns false when the queue was ended in here. The jobs are destroyed by then, so the caller
// must not use a job reference or the call's result.
template <typename Action>
bool TChannelSender::Guarded(Action action)
{
    try {
        inJob_ = true;
        action();
        inJob_ = false;
        // The port failed under the job's send and said so meanwhile.
        if (!closedReason_.isEmpty()) {
            // Moved out and cleared first, so that the reason cannot end a later job too. inJob_
            // is already false, else PortClosed would only store the reason again.
            const QString reason = std::move(closedReason_);
            closedReason_.clear();
            PortClosed(reason);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        inJob_ = false;
        // The exception's fixed text replaces a reason stored during the call; left in place, that
        // reason would end the next job to run.
        closedReason_.clear();
        // The port went away under the job.
        if (port_.DropWaiting)
            port_.DropWaiting();
        Finish(TSendEnd::Failed, QStringLiteral("the port was lost"));
        DropAll();
        return false;
    }
}

void TChannelSender::Pump()
{
    // An OnEnded handler may add a job while the loop runs. The loop tests jobs_ anew each round
    // and finds it, so a nested run is not needed.
    if (pumping_)
        return;
    pumping_ = true;
    QElapsedTimer slice;
    slice.start();
    while (!jobs_.empty() && !awaitingAnswer_) {
        TSendJob& job = *jobs_.front();
        // Finish and DropAll invalidate started_, so this marks a job's first round. With
        // lastProgress_ invalid its first progress is shown without waiting.
        if (!started_.isValid()) {
            started_.start();
            lastProgress_.invalidate();
        }
        if (delayMs_ >= 0) {
            // A delay counts from when the paced bytes have left.
            if (port_.Line.Waiting() > 0) {
                Schedule(kPollMs);
                break;
            }
            // Cleared before the wait, so the next Pump steps the job. For a delay of 100, Pump
            // looks every 2 ms until nothing waits, then sleeps 100 ms, then goes on.
            const int ms = delayMs_;
            delayMs_ = -1;
            Schedule(ms);
            break;
        }
        // Tested before the slice: with 16383 bytes waiting, a slice of 4096 still goes out and
        // makes 20479.
        if (port_.Line.Waiting() >= kHighWaterBytes) {
            Schedule(kPollMs);
            break;
        }
        TSendNext next;
        if (!Guarded([&] { next = job.Step(port_.Line, kSliceBytes); }))
            break;
        Apply(next);
        // Set by Apply for a delay or an answer. After More or Finished neither is set, and the
        // loop goes on, if need be with the next job.
        if (timer_.isActive() || awaitingAnswer_)
            break;
        if (!jobs_.empty() && slice.elapsed() >= kSliceMs) {
            Schedule(0);
            break;
        }
    }
    ShowProgress(false);
    pumping_ = false;
}

void TChannelSender::Apply(const TSendNext& next)
{
    switch (next.Kind) {
    case TSendNext::TKind::More:
        return;
    case TSendNext::TKind::Delay:
        delayMs_ = next.Ms;
        Schedule(0);
        return;
    case TSendNext::TKind::Answer:
        awaitingAnswer_ = true;
        answerTimer_.start(next.Ms);
        return;
    case TSendNext::TKind::Finished: {
        const QString failure = jobs_.front()->Failure();
        Finish(failure.isEmpty() ? TSendEnd::Sent : TSendEnd::Failed, failure);
        return;
    }
    }
}

bool TChannelSender::TakeReceived(std::span<const std::uint8_t> bytes)
{
    if (jobs_.empty() || !jobs_.front()->TakesReceived())
        return false;
    TSendJob& job = *jobs_.front();
    TSendNext next;
    const bool answer = awaitingAnswer_;
    // Cleared before the call, so that Apply can begin a new wait for the next answer.
    awaitingAnswer_ = false;
    answerTimer_.stop();
    if (!Guarded([&] { next = job.Received(port_.Line, bytes); }))
        return true;
    // Bytes that come while the job waits for its own delay change nothing
    // but its end.
    if (answer || next.Kind == TSendNext::TKind::Finished)
        Apply(next);
    ShowProgress(false);
    // Pump sets no timer when it stops for an answer, so sending must be set going again here,
    // unless Apply has already scheduled it.
    if (answer && !awaitingAnswer_ && !jobs_.empty() && !timer_.isActive())
        Schedule(0);
    return true;
}

void TChannelSender::AnswerWaitOver()
{
    if (jobs_.empty() || !awaitingAnswer_)
        return;
    awaitingAnswer_ = false;
    TSendNext next;
    if (Guarded([&] { next = jobs_.front()->Timeout(port_.Line); }))
        Apply(next);
    if (!awaitingAnswer_ && !jobs_.empty() && !timer_.isActive())
        Schedule(0);
}

void TChannelSender::ShowProgress(bool now)
{
    if (jobs_.empty() || jobs_.front()->Name().isEmpty() || !port_.Notice)
        return;
    if (!now && lastProgress_.isValid() && lastProgress_.elapsed() < kProgressMs)
        return;
    lastProgress_.start();
    const TSendJob& job = *jobs_.front();
    port_.Notice(ProgressText(job.Name(), job.Done(), job.Total(), started_.elapsed()));
}

void TChannelSender::Finish(TSendEnd end, const QString& reason)
{
    // Taken off the queue before Notice and OnEnded run, but kept alive here because its name and
    // counts go into the text. A nameless job that was sent whole leaves the text empty, and
    // neither is called.
    std::unique_ptr<TSendJob> job = std::move(jobs_.front());
    jobs_.pop_front();
    awaitingAnswer_ = false;
    answerTimer_.stop();
    delayMs_ = -1;
    const std::int64_t elapsed = started_.isValid() ? started_.elapsed() : 0;
    started_.invalidate();
    QString text;
    if (!job->Name().isEmpty())
        text = EndText(job->Name(), job->Done(), job->Total(), elapsed, end, reason);
    else if (end == TSendEnd::Failed)
        text = QStringLiteral("sending failed (%1); %2 of %3 bytes were sent")
                   .arg(reason, CountText(job->Done()), CountText(job->Total()));
    else if (end == TSendEnd::Stopped)
        text = QStringLiteral("sending stopped after %1 of %2 bytes")
                   .arg(CountText(job->Done()), CountText(job->Total()));
    if (!text.isEmpty() && port_.Notice)
        port_.Notice(text);
    if (!text.isEmpty() && OnEnded)
        OnEnded({end, text});
    // Inside Pump the loop goes on by itself. Callers that end everything call DropAll next, which
    // stops this timer.
    if (!jobs_.empty() && !pumping_)
        Schedule(0);
}

void TChannelSender::DropAll()
{
    jobs_.clear();
    timer_.stop();
    answerTimer_.stop();
    awaitingAnswer_ = false;
    delayMs_ = -1;
    started_.invalidate();
}

void TChannelSender::Stop()
{
    if (jobs_.empty())
        return;
    // Must come before the job's Stop, or the bytes the job sends as its cancel would be dropped
    // too.
    if (port_.DropWaiting)
        port_.DropWaiting();
    TSendJob& job = *jobs_.front();
    if (Guarded([&] { job.Stop(port_.Line); })) {
        Finish(TSendEnd::Stopped);
        DropAll();
    }
}

void TChannelSender::PortClosed(const QString& reason)
{
    if (jobs_.empty())
        return;
    // Not under a job that is running: it ends once it returns.
    if (inJob_) {
        // The first reason is kept. Finishing now would destroy a job whose call is still running.
        if (closedReason_.isEmpty())
            closedReason_ = reason;
        return;
    }
    if (port_.DropWaiting)
        port_.DropWaiting();
    Finish(TSendEnd::Failed, reason);
    DropAll();
}

void TChannelSender::Abandon()
{
    DropAll();
}
