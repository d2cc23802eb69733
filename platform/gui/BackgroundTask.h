#pragma once
// BackgroundTask: runs one piece of work at a time on a thread of its own
// and reports to the UI thread: its progress (at most every kProgressMs)
// and its end. The work reads its stop flag between slices and returns
// early once it is set; Stop sets it and the end is then reported as
// stopped. Starting new work stops the running one first.
//
// Reports arrive through the event loop of the context object's thread, in
// order, and only for the work that runs now: a report of work that was
// stopped and replaced, or of a task that is gone, is dropped.
//
// Threads: Start, Stop, Running and the destructor on the context's (UI)
// thread; the work on the task's thread, which the destructor joins.
// Errors: an exception the work lets out is caught and reported as the
// end's error text.
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class BackgroundTask {
public:
    static constexpr int kProgressMs = 50;

    // Tells the UI thread how far the work has come (throttled).
    using Progress = std::function<void(std::uint64_t done)>;
    using Work = std::function<void(const std::atomic<bool>& stop, const Progress& progress)>;
    struct End {
        bool stopped = false;
        QString error; // what the work threw, if it did
    };

    explicit BackgroundTask(QObject* context);
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    void Start(Work work, std::function<void(std::uint64_t)> onProgress, std::function<void(const End&)> onEnd);
    // Asks the running work to stop; its end comes as stopped.
    void Stop();
    // Stops the running work and waits for its thread; no report follows.
    void Cancel();
    bool Running() const { return running_; }

private:
    struct Shared;
    void Join();

    QPointer<QObject> context_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool running_ = false;
};
