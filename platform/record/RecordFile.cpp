#include "platform/record/RecordFile.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Encoded bytes gathered before one write.
constexpr std::size_t kWriteBytes = 1024 * 1024;
// The writer thread is woken when this much is queued, and otherwise looks
// at the queue every kWriteDelay: a flood of small reads then costs a wake-up
// per quarter megabyte, not one per read.
constexpr std::size_t kWakeBytes = 256 * 1024;
constexpr auto kWriteDelay = std::chrono::milliseconds(50);

// Opens path for writing without following a link there: a new file is made
// (O_EXCL also refuses a dangling link), an existing one must be a regular
// file. O_NONBLOCK: a FIFO without a reader fails instead of blocking.
TSysResult OpenWithoutFollowing(const std::string& path, TRecordFile::TMode mode)
{
    const int flags =
        O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (mode == TRecordFile::TMode::Append ? O_APPEND : 0);
    const TSysResult made = SysCall("open", ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
    if (made.Ok() || made.Error != EEXIST)
        return made;
    const TSysResult opened = SysCall("open", ::open(path.c_str(), flags));
    if (!opened.Ok())
        return opened.Error == ELOOP ? SysFailure(TRecordFile::kLinkStep, ELOOP) : opened;
    const int fd = static_cast<int>(opened.Value);
    struct stat st {};
    TSysResult checked = SysCall("fstat", ::fstat(fd, &st));
    if (checked.Ok() && !S_ISREG(st.st_mode))
        checked = SysFailure(TRecordFile::kNotRegularStep, EINVAL);
    if (checked.Ok() && mode == TRecordFile::TMode::Replace)
        checked = SysCall("ftruncate", ::ftruncate(fd, 0));
    if (!checked.Ok()) {
        ::close(fd);
        return checked;
    }
    return opened;
}

} // namespace

std::string DescribeRecordFailure(const TSysResult& failure)
{
    const std::string_view step = failure.Call != nullptr ? failure.Call : "";
    if (step == TRecordFile::kLinkStep)
        return "it is a symbolic link, which is not followed";
    if (step == TRecordFile::kNotRegularStep)
        return "it is not a regular file";
    return std::strerror(failure.Error);
}

std::unique_ptr<TRecordFile> TRecordFile::Open(const std::string& path, TMode mode,
                                               std::unique_ptr<TRecordFormat> format, QObject* context,
                                               TFailure onFailure, TSysResult& error)
{
    const TSysResult opened = OpenWithoutFollowing(path, mode);
    if (!opened.Ok()) {
        error = opened;
        return nullptr;
    }
    const int fd = static_cast<int>(opened.Value);
    struct stat st {};
    TSysResult ready = SysCall("fstat", ::fstat(fd, &st));
    // Writes may wait for the disk; the writer thread is there for that.
    const int status = ready.Ok() ? ::fcntl(fd, F_GETFL) : 0;
    if (ready.Ok())
        ready = SysCall("fcntl", status < 0 ? -1 : ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK));
    if (!ready.Ok()) {
        error = ready;
        ::close(fd);
        return nullptr;
    }
    error = {};
    std::unique_ptr<TRecordFile> file(new TRecordFile(path, fd, static_cast<std::uint64_t>(st.st_size),
                                                      std::move(format), context, std::move(onFailure)));
    file->thread_ = std::thread([raw = file.get()] { raw->Run(); });
    return file;
}

TRecordFile::TRecordFile(std::string path, int fd, std::uint64_t size,
                         std::unique_ptr<TRecordFormat> format, QObject* context, TFailure onFailure)
    : path_(std::move(path))
    , fd_(fd)
    , committed_(size)
    , format_(std::move(format))
    , context_(context)
    , onFailure_(std::move(onFailure))
    , alive_(std::make_shared<int>(0))
    , aliveToken_(alive_)
{
}

TRecordFile::~TRecordFile() { Finish(); }

bool TRecordFile::Push(TEventPtr event)
{
    const std::size_t cost = event->Bytes.size() + kEventCost;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (failed_ || finishing_ || queuedBytes_ + cost > kQueueBytes)
            return false;
        queue_.push_back(std::move(event));
        wake = queuedBytes_ < kWakeBytes && queuedBytes_ + cost >= kWakeBytes;
        queuedBytes_ += cost;
    }
    if (wake)
        wake_.notify_one();
    return true;
}

TSysResult TRecordFile::Finish()
{
    if (finished_) {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    finished_ = true;
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    return failure_;
}

void TRecordFile::Run()
{
    std::vector<std::uint8_t> buffer;
    std::vector<std::size_t> ends;
    if (committed_ == 0) {
        format_->Header(buffer);
        if (!buffer.empty())
            ends.push_back(buffer.size());
    }
    std::vector<TEventPtr> taken;
    bool ok = true;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (ends.empty())
                wake_.wait_for(lock, kWriteDelay, [&] { return queuedBytes_ >= kWakeBytes || finishing_; });
            taken.swap(queue_);
            queuedBytes_ = 0;
            if (taken.empty() && ends.empty() && finishing_)
                break;
        }
        for (const TEventPtr& event : taken) {
            const std::size_t before = buffer.size();
            format_->Encode(*event, buffer);
            if (buffer.size() != before)
                ends.push_back(buffer.size());
            if (buffer.size() >= kWriteBytes) {
                ok = WriteBlocks(buffer, ends);
                buffer.clear();
                ends.clear();
                if (!ok)
                    break;
            }
        }
        taken.clear();
        if (ok && !ends.empty())
            ok = WriteBlocks(buffer, ends);
        buffer.clear();
        ends.clear();
        if (!ok)
            break;
    }
    ::close(fd_);
    fd_ = -1;
}

bool TRecordFile::WriteBlocks(const std::vector<std::uint8_t>& buffer, const std::vector<std::size_t>& ends)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const TSysResult r =
            SysCallRetry("write", [&] { return ::write(fd_, buffer.data() + done, buffer.size() - done); });
        if (!r.Ok()) {
            // Cut back to the last block that went out whole; on a device
            // that cannot be truncated (/dev/full) there is nothing to keep.
            const auto whole = std::upper_bound(ends.begin(), ends.end(), done);
            const std::size_t keep = whole == ends.begin() ? 0 : *(whole - 1);
            [[maybe_unused]] const TSysResult cut =
                SysCall("ftruncate", ::ftruncate(fd_, static_cast<off_t>(committed_ + keep)));
            Fail(r);
            return false;
        }
        done += static_cast<std::size_t>(r.Value);
    }
    committed_ += buffer.size();
    return true;
}

void TRecordFile::Fail(const TSysResult& failure)
{
    {
        std::lock_guard lock(mutex_);
        failed_ = true;
        failure_ = failure;
        queue_.clear();
        queuedBytes_ = 0;
    }
    if (!context_ || !onFailure_)
        return;
    // The report runs on the UI thread, and only while this file is not
    // finished there (alive_ is dropped by Finish on that thread).
    QMetaObject::invokeMethod(
        context_,
        [this, failure, token = aliveToken_] {
            if (!token.lock())
                return;
            // The report may end this file; it runs from a copy.
            const TFailure report = onFailure_;
            report(failure);
        },
        Qt::QueuedConnection);
}
