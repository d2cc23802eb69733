/*
 * Sends a file through a buffer that Fill tops up and Step empties from head_ on. Each Step sends
 * one slice, a single byte or at most one line depending on the pacing, and returns the pause
 * before the next. A read error and the normal end both return Finished; failure_ tells them
 * apart.
 */
#include "app/send/RawFileJob.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 kReadBytes = 64 * 1024;

} // namespace

std::unique_ptr<TRawFileJob> TRawFileJob::Open(const QString& path, TRawPacing pacing, QString& why)
{
    std::unique_ptr<TRawFileJob> job(new TRawFileJob(path, pacing));
    if (!job->file_.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1: %2").arg(path, job->file_.errorString());
        return nullptr;
    }
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("%1: not a file").arg(path);
        return nullptr;
    }
    job->size_ = static_cast<std::uint64_t>(job->file_.size());
    return job;
}

TRawFileJob::TRawFileJob(const QString& path, TRawPacing pacing)
    : file_(path)
    , name_(QFileInfo(path).fileName())
    , pacing_(pacing)
{
}

bool TRawFileJob::Fill()
{
    if (atEnd_ || buffer_.size() - head_ >= 2)
        return true;
    // The unsent rest moves to the front, so a CR and the LF behind it become neighbours even when
    // a read split them. One byte left over plus a full read gives 65537 bytes.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + static_cast<std::size_t>(kReadBytes));
    const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data() + kept), kReadBytes);
    if (got < 0) {
        buffer_.resize(kept);
        failure_ = QStringLiteral("the file could not be read (%1)").arg(file_.errorString());
        return false;
    }
    buffer_.resize(kept + static_cast<std::size_t>(got));
    atEnd_ = got == 0 || file_.atEnd();
    return true;
}

bool TRawFileJob::LineEndAt(std::size_t index) const
{
    const std::uint8_t b = buffer_[index];
    if (b == '\n')
        return true;
    // The CR of a CR LF does not count, its LF does. A CR at the end of the buffer counts as
    // alone, which is right only once the file has ended.
    return b == '\r' && (index + 1 >= buffer_.size() || buffer_[index + 1] != '\n');
}

TSendNext TRawFileJob::Step(TSendLine& line, std::size_t maxBytes)
{
    if (!Fill())
        return TSendNext::Finished();
    if (head_ >= buffer_.size())
        return TSendNext::Finished();
    std::size_t count = std::min(maxBytes, buffer_.size() - head_);
    bool lineEnd = false;
    if (pacing_.ByteDelayMs > 0) {
        count = 1;
        lineEnd = LineEndAt(head_);
    } else if (pacing_.LineDelayMs > 0) {
        // Up to and with the next line end; a CR that ends the buffer waits
        // until the byte after it is read.
        if (!atEnd_)
            count = std::min(count, buffer_.size() - head_ - 1);
        // With "ab\r\ncd" the CR at index 2 is passed over and the LF at index 3 ends the slice,
        // so four bytes go out before the line delay.
        for (std::size_t i = 0; i < count; ++i) {
            if (LineEndAt(head_ + i)) {
                count = i + 1;
                lineEnd = true;
                break;
            }
        }
    }
    // A view into buffer_, whose bytes stay in place until the next Fill.
    const std::span<const std::uint8_t> slice(buffer_.data() + head_, count);
    head_ += count;
    sent_ += count;
    line.Send(slice);
    const bool last = atEnd_ && head_ >= buffer_.size();
    if (last)
        return TSendNext::Finished();
    // Both delays add up: with 5 ms a byte and 100 ms a line, an ordinary byte is followed by 5 ms
    // and a line end by 105. The last slice has returned above, without a delay.
    const int delay = pacing_.ByteDelayMs + (lineEnd ? pacing_.LineDelayMs : 0);
    return delay > 0 ? TSendNext::Delay(delay) : TSendNext::More();
}
