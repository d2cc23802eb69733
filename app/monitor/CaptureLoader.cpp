/*
 * Feeds a capture file through one sliding buffer to a TCaptureReader and hands each event it
 * yields to the model. Open resets all state and reads the first piece, and must succeed before
 * Step or Start has work to do. Step then pulls events until its time is up or the reader runs
 * dry, when Refill moves the unread tail forward and reads on behind it. Finish is the one way a
 * loading ends: it keeps the result and drops file, buffer and reader.
 */
#include "app/monitor/CaptureLoader.h"

#include "app/monitor/MonitorModel.h"

#include <QElapsedTimer>

#include <cstring>

TCaptureLoader::TCaptureLoader(TMonitorModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, [this] {
        const bool more = Step(kSliceMs);
        // Stopped before OnProgress runs, so that a callback which restarts the loading does not
        // have its new timer run cancelled here.
        if (!more)
            slices_.stop();
        if (OnProgress)
            OnProgress();
    });
}

QString TCaptureLoader::Open(const QString& path)
{
    slices_.stop();
    file_.close();
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return file_.errorString();
    fileSize_ = static_cast<std::uint64_t>(std::max<qint64>(0, file_.size()));
    buffer_.clear();
    consumed_ = 0;
    atEof_ = false;
    done_ = false;
    result_ = TPcapngStep::Other;
    problem_.clear();
    model_.Clear();
    // Without a reader, Refill starts at offset 0 and makes a new one.
    reader_.reset();
    if (!Refill())
        return problem_;
    return {};
}

void TCaptureLoader::Restart()
{
    const QString error = Open(path_);
    if (!error.isEmpty()) {
        // An Open that fails at the file itself leaves done_ as it was; Finish makes sure that no
        // step goes on with the old buffer.
        Finish(TPcapngStep::Damaged, error);
        return;
    }
    Start();
}

double TCaptureLoader::Progress() const
{
    if (done_ || fileSize_ == 0)
        return 1.0;
    // With 4 MiB dropped from the buffer and the reader 1 MiB into the rest, a 20 MiB file stands
    // at 0.25.
    const std::uint64_t at = consumed_ + (reader_ ? reader_->Offset() : 0);
    return static_cast<double>(at) / static_cast<double>(fileSize_);
}

bool TCaptureLoader::Refill()
{
    // Keeps the block the reader stopped in, and reads on behind it.
    const std::size_t from = reader_ ? reader_->Offset() : 0;
    // If the reader stopped 100 bytes before the end, those 100 move to the front and the next
    // piece lands at offset 100.
    const std::size_t tail = buffer_.size() - from;
    if (tail > kMaxBlockBytes) {
        Finish(TPcapngStep::Damaged, QStringLiteral("a block is larger than %1 MiB").arg(kMaxBlockBytes >> 20));
        return false;
    }
    if (from > 0)
        std::memmove(buffer_.data(), buffer_.data() + from, tail);
    consumed_ += from;
    buffer_.resize(tail + kChunkBytes);
    const qint64 got =
        file_.read(reinterpret_cast<char*>(buffer_.data() + tail), static_cast<qint64>(kChunkBytes));
    if (got < 0) {
        buffer_.resize(tail);
        Finish(TPcapngStep::Damaged, file_.errorString());
        return false;
    }
    buffer_.resize(tail + static_cast<std::size_t>(got));
    atEof_ = got == 0 || file_.atEnd();
    // The resize may have moved the buffer, so the reader must get the new address before its next
    // use.
    if (!reader_)
        reader_ = std::make_unique<TCaptureReader>(buffer_.data(), buffer_.size());
    else
        reader_->Continue(buffer_.data(), buffer_.size());
    return true;
}

void TCaptureLoader::Finish(TPcapngStep step, const QString& problem)
{
    done_ = true;
    result_ = step;
    problem_ = problem;
    file_.close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    reader_.reset();
}

bool TCaptureLoader::Step(int budgetMs)
{
    if (done_)
        return false;
    QElapsedTimer clock;
    clock.start();
    TCaptureEvent event;
    for (;;) {
        for (int n = 0; reader_->Next(event); ++n) {
            model_.Add(event);
            // The clock is read once per 1024 events, after the event is added, so a pause loses
            // none.
            if ((n & 1023) == 1023 && clock.elapsed() >= budgetMs)
                return true;
        }
        const TPcapngStep step = reader_->Step();
        // At a piece's end both results only mean that bytes ran out; they are final once the file
        // has ended too.
        const bool wantsMore = step == TPcapngStep::End || step == TPcapngStep::Truncated;
        if (wantsMore && !atEof_) {
            if (!Refill())
                return false;
            if (clock.elapsed() >= budgetMs)
                return true;
            continue;
        }
        Finish(step, QString::fromStdString(reader_->Problem()));
        return false;
    }
}

void TCaptureLoader::Start()
{
    if (done_)
        return;
    slices_.start();
}
