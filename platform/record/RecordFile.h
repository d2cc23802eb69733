#pragma once
// TRecordFile: one capture or log file, written by a thread of its own so
// that recording never slows the receive path. The UI thread only pushes
// events into a bounded queue; the writer thread encodes them (TRecordFormat)
// and writes them in large writes, at the latest 50 ms after they came.
//
// Nothing is dropped: when the queue is full, Push refuses the event and the
// owner stops the file (the disk does not keep up). A failed write (a full
// disk, an I/O error) ends the writing at once: the file is cut back to the
// end of the last whole block, so it stays valid up to there, the thread
// drops what is still queued, and the failure is reported once through
// onFailure, on the thread of context, unless Finish came first.
//
// Threads: Open, Push, Finish and the destructor on the UI thread (context's
// thread, which runs the event loop for the report); the writer thread
// touches only the queue, the format and the file.
#include "platform/record/RecordFormat.h"
#include "platform/system/SysCall.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;

// The reason of a failed Open or write in words ("it is a symbolic link,
// which is not followed", else the errno's sentence).
std::string DescribeRecordFailure(const TSysResult& failure);

class TRecordFile {
public:
    enum class TMode { Replace, Append };
    using TFailure = std::function<void(const TSysResult& failure)>;
    using TEventPtr = std::shared_ptr<const TRecordEvent>;

    // Bytes of queued events (their data plus kEventCost each) the queue
    // holds at most: seconds of the fastest line rates even on a slow disk.
    static constexpr std::size_t kQueueBytes = 64 * 1024 * 1024;
    static constexpr std::size_t kEventCost = 64;

    // Failures of Open that are no system call's own (TSysResult::Call).
    static constexpr char kLinkStep[] = "symbolic link";
    static constexpr char kNotRegularStep[] = "not a regular file";

    // Opens (creates) path and starts the writer thread; nullptr with error
    // set when the file cannot be opened. Append: the format's header is
    // written only when the file is empty. A link at path is never followed,
    // also not one that points nowhere yet: a new file is made with O_EXCL
    // and O_NOFOLLOW, an existing one opened with O_NOFOLLOW (kLinkStep), and
    // only a regular file is written (kNotRegularStep; a FIFO is not waited
    // on). Replace empties the file only once it is known to be one.
    static std::unique_ptr<TRecordFile> Open(const std::string& path, TMode mode,
                                             std::unique_ptr<TRecordFormat> format, QObject* context,
                                             TFailure onFailure, TSysResult& error);
    ~TRecordFile();

    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Queues an event; false when the queue is full or the file has failed
    // (the event is not queued).
    bool Push(TEventPtr event);
    // Writes everything queued, closes the file, ends the thread. The
    // failure, if writing failed; no report follows it. Safe to call again.
    TSysResult Finish();

    const std::string& Path() const { return path_; }

private:
    TRecordFile(std::string path, int fd, std::uint64_t size, std::unique_ptr<TRecordFormat> format,
                QObject* context, TFailure onFailure);

    void Run();
    // Writes buffer, whose whole blocks end at ends; false after a failure.
    bool WriteBlocks(const std::vector<std::uint8_t>& buffer, const std::vector<std::size_t>& ends);
    void Fail(const TSysResult& failure);

    std::string path_;
    int fd_;
    std::uint64_t committed_;                 // writer thread: end of the last whole block
    std::unique_ptr<TRecordFormat> format_;   // writer thread
    QObject* context_;
    TFailure onFailure_;
    std::shared_ptr<int> alive_;              // UI thread: guards the queued report
    const std::weak_ptr<int> aliveToken_;     // read by the writer thread

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<TEventPtr> queue_;
    std::size_t queuedBytes_ = 0;
    bool finishing_ = false;
    bool failed_ = false;
    TSysResult failure_;

    std::thread thread_;
    bool finished_ = false;                   // UI thread
};
