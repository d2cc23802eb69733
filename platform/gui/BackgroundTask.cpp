/*
 * Runs work on a std::thread and posts its reports to the context's event loop. Each Start makes a
 * new Shared, which the thread and the queued reports hold by shared_ptr, so late reports can
 * still read it after the task has moved on. Cancel clears its current flag, and a report that
 * finds it cleared does nothing.
 */
#include "platform/gui/BackgroundTask.h"

#include <QMetaObject>

#include <chrono>
#include <exception>

// What one run shares with its thread and with its queued reports. A report
// runs only while `current` is still this run's.
struct BackgroundTask::Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> current{true};
    std::function<void(std::uint64_t)> onProgress;
    std::function<void(const End&)> onEnd;
};

BackgroundTask::BackgroundTask(QObject* context)
    : context_(context)
{
}

BackgroundTask::~BackgroundTask()
{
    Cancel();
}

void BackgroundTask::Start(Work work, std::function<void(std::uint64_t)> onProgress,
                           std::function<void(const End&)> onEnd)
{
    // Also joins the old thread: assigning to a std::thread that is still joinable ends the
    // program.
    Cancel();
    auto shared = std::make_shared<Shared>();
    shared->onProgress = std::move(onProgress);
    shared->onEnd = std::move(onEnd);
    shared_ = shared;
    running_ = true;
    QObject* context = context_.data();
    thread_ = std::thread([this, shared, context, work = std::move(work)] {
        using Clock = std::chrono::steady_clock;
        auto lastReport = Clock::now();
        const Progress progress = [&](std::uint64_t done) {
            const auto now = Clock::now();
            // Counted from the start, so work shorter than 50 ms reports no progress.
            if (now - lastReport < std::chrono::milliseconds(kProgressMs))
                return;
            lastReport = now;
            QMetaObject::invokeMethod(
                context,
                [shared, done] {
                    if (shared->current && shared->onProgress)
                        shared->onProgress(done);
                },
                Qt::QueuedConnection);
        };
        End end;
        try {
            work(shared->stop, progress);
        } catch (const std::exception& error) {
            end.error = QString::fromLocal8Bit(error.what());
        }
        // True whenever Stop came before this point, even if the work had finished all it had to
        // do.
        end.stopped = shared->stop.load();
        QMetaObject::invokeMethod(
            context,
            [this, shared, end] {
                if (!shared->current)
                    return;
                // The run is closed before onEnd is called, so onEnd sees Running() false and may
                // call Start; the captured shared keeps the callback alive meanwhile.
                shared->current = false;
                Join();
                running_ = false;
                if (shared->onEnd)
                    shared->onEnd(end);
            },
            Qt::QueuedConnection);
    });
}

void BackgroundTask::Stop()
{
    if (shared_)
        shared_->stop = true;
}

void BackgroundTask::Cancel()
{
    if (shared_) {
        shared_->stop = true;
        // Cleared on the thread that runs the reports, so those already queued are dropped.
        shared_->current = false;
    }
    Join();
    running_ = false;
}

void BackgroundTask::Join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}
