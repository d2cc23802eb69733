/*
 * Passes port events to up to three files: one capture for both channels and one log for each.
 * Starting a file first ends the one in its slot, then opens the new one and gives it the present
 * port state before any event reaches it through Record. A file ends by request through the Stop
 * methods, or through StopByItself when it refuses an event or reports a failure. An empty slot
 * means that nothing is being recorded there.
 */
#include "app/recording/Recording.h"

#include "platform/record/LogFormat.h"
#include "platform/record/PcapngFormat.h"
#include "serial/FSerPort.h"

namespace {

QString ErrorText(const TSysResult& failure)
{
    return QString::fromLocal8Bit(DescribeRecordFailure(failure));
}

QString CaptureWhat()
{
    return QStringLiteral("Capture");
}

QString LogWhat(int channel)
{
    return QStringLiteral("Log of channel %1").arg(channel);
}

}

TRecording::TRecording(QObject* parent)
    : QObject(parent)
{
}

TRecording::~TRecording()
{
    // Whatever is queued still goes to the files.
    OnStopped = nullptr;
    // The stops below call Changed, so with the handlers cleared first nobody is called back in
    // the middle of destruction.
    OnChanged = nullptr;
    StopCapture();
    StopLog(1);
    StopLog(2);
}

// Gives the slot rather than the file, so that callers can fill or empty it. A valid channel with
// no log yields a non-null pointer to an empty slot.
std::unique_ptr<TRecordFile>* TRecording::Log(int channel)
{
    if (channel != 1 && channel != 2)
        return nullptr;
    return &logs_[channel - 1];
}

bool TRecording::Logging(int channel) const
{
    return (channel == 1 || channel == 2) && logs_[channel - 1] != nullptr;
}

bool TRecording::Recording() const
{
    return capture_ || logs_[0] || logs_[1];
}

// The callback keeps a reference to slot, so slot must outlive the file; callers pass members.
// Returns an empty text on success, and on failure leaves the slot empty.
QString TRecording::OpenInto(std::unique_ptr<TRecordFile>& slot, const QString& path, TRecordFile::TMode mode,
                             std::unique_ptr<TRecordFormat> format, const QString& what)
{
    TSysResult failure;
    // The report comes only while this file runs; the failure itself is read
    // back by StopByItself.
    slot = TRecordFile::Open(
        path.toStdString(), mode, std::move(format), this,
        [this, &slot, what](const TSysResult&) { StopByItself(slot, what); }, failure);
    if (slot)
        return {};
    return QStringLiteral("%1 cannot start: %2: %3").arg(what, path, ErrorText(failure));
}

QString TRecording::StartCapture(const QString& path)
{
    // The earlier capture is ended even if the new one then fails to open.
    StopCapture();
    const QString error =
        OpenInto(capture_, path, TRecordFile::TMode::Replace, std::make_unique<TPcapngFormat>(), CaptureWhat());
    if (capture_)
        DescribeChannels();
    Changed();
    return error;
}

void TRecording::DescribeChannels()
{
    if (!SerForm)
        return;
    for (int channel = 1; channel <= 2; ++channel) {
        const std::shared_ptr<TRecordEvent> opened = OpenedEvent(channel);
        capture_->Push(opened);
        if (opened->Device.empty())
            continue;
        // The first event is already shared with the file, so the second is a changed copy, not
        // the same object altered.
        auto lines = std::make_shared<TRecordEvent>(*opened);
        lines->Kind = TRecordKind::LineChange;
        capture_->Push(lines);
    }
}

// Needs SerForm; both callers test it first. Without a connection, Device stays empty, which
// DescribeChannels takes as the sign to send no line states.
std::shared_ptr<TRecordEvent> TRecording::OpenedEvent(int channel) const
{
    const TComPortN& port = channel == 1 ? SerForm->ComPort1 : SerForm->ComPort2;
    auto opened = std::make_shared<TRecordEvent>();
    opened->Channel = channel;
    opened->Kind = TRecordKind::Opened;
    opened->Stamp = StampNow();
    opened->Port = SerForm->PortName(channel);
    if (port.Connected()) {
        opened->Device = port.DevicePath();
        opened->Lines = {port.CTS(), port.DSR(), port.DTR(), port.RTS()};
    }
    return opened;
}

void TRecording::StopCapture()
{
    if (!capture_)
        return;
    capture_->Finish();
    capture_.reset();
    Changed();
}

QString TRecording::StartLog(int channel, const QString& path, TLogFormat format, TRecordFile::TMode mode)
{
    std::unique_ptr<TRecordFile>* log = Log(channel);
    if (!log)
        return QStringLiteral("no such channel");
    StopLog(channel);
    std::unique_ptr<TRecordFormat> encoder;
    if (format == TLogFormat::Raw)
        encoder = std::make_unique<TRawLogFormat>();
    else
        encoder = std::make_unique<TTextLogFormat>();
    const QString error = OpenInto(*log, path, mode, std::move(encoder), LogWhat(channel));
    if (*log && SerForm)
        (*log)->Push(OpenedEvent(channel));
    Changed();
    return error;
}

void TRecording::StopLog(int channel)
{
    std::unique_ptr<TRecordFile>* log = Log(channel);
    if (!log || !*log)
        return;
    (*log)->Finish();
    log->reset();
    Changed();
}

// The text is taken by value because the caller's copy sits in the file's callback, which may go
// with the file at reset. The empty test covers a file that was ended already.
void TRecording::StopByItself(std::unique_ptr<TRecordFile>& file, QString what)
{
    if (!file)
        return;
    const QString path = QString::fromStdString(file->Path());
    // Finish returns the failure, if there was one. A good result here means that the file refused
    // an event without a write error, hence the message about the disk.
    const TSysResult failure = file->Finish();
    file.reset();
    const QString message =
        failure.Ok() ? QStringLiteral("%1 stopped: the disk does not keep up with the ports (%2)").arg(what, path)
                     : QStringLiteral("%1 stopped: %2: %3").arg(what, path, ErrorText(failure));
    // The slot is empty by now, so both handlers see the file as stopped.
    Changed();
    if (OnStopped)
        OnStopped(message);
}

void TRecording::Record(TRecordEvent event)
{
    std::unique_ptr<TRecordFile>* log = Log(event.Channel);
    if (!log)
        return;
    const bool toLog = *log != nullptr;
    if (!capture_ && !toLog)
        return;
    // The event is moved into one constant object that capture and log share; from here on only
    // shared may be read.
    const auto shared = std::make_shared<const TRecordEvent>(std::move(event));
    if (capture_ && !capture_->Push(shared))
        StopByItself(capture_, CaptureWhat());
    // The slot is tested again instead of using toLog, because a capture stopping just above runs
    // handlers that may have ended this log.
    if (*log && !(*log)->Push(shared))
        StopByItself(*log, LogWhat(shared->Channel));
}

void TRecording::Changed()
{
    if (OnChanged)
        OnChanged();
}
