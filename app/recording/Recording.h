#pragma once
// TRecording: the capture of both channels into one pcapng file, and one log
// file per channel (raw or text). It is the channel port module's recorder:
// each event becomes one shared event that goes into the queue of every file
// that wants it (the capture takes both channels, a log its own channel); the
// files' writer threads do the rest, so recording costs the receive path an
// allocation and a short lock per block, and never waits for a disk.
//
// A file stops by itself when its queue is full (the disk does not keep up;
// nothing is dropped silently) or a write fails (a full disk): the file stays
// valid up to its last whole block, nothing else changes (the displays, the
// buffers, the ports and the other files go on), and OnStopped is called once
// with the message for the user.
//
// Threads: UI thread only.
#include "platform/record/RecordFile.h"
#include "serial/ChannelRecorder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

enum class TLogFormat { Raw, Text };

class TRecording : public QObject, public TChannelRecorder {
    Q_OBJECT
public:
    explicit TRecording(QObject* parent = nullptr);
    ~TRecording() override;

    // Starts a capture into path, replacing the file. Both interfaces are
    // described at once with the channels' port names and devices (the
    // connected channels' line states follow). Empty on success, else the
    // message for the user; a capture that runs is stopped first.
    QString StartCapture(const QString& path);
    // Writes what is queued and closes the file.
    void StopCapture();
    bool Capturing() const { return capture_ != nullptr; }

    // Starts the channel's log; the states a connected port's lines have now
    // are the ones its first line changes are told against.
    QString StartLog(int channel, const QString& path, TLogFormat format, TRecordFile::TMode mode);
    void StopLog(int channel);
    bool Logging(int channel) const;

    // A file stopped by itself; the message names the file and the reason.
    std::function<void(const QString& message)> OnStopped;
    // After every start and stop.
    std::function<void()> OnChanged;

    // TChannelRecorder.
    bool Recording() const override;
    void Record(TRecordEvent event) override;

private:
    std::unique_ptr<TRecordFile>* Log(int channel);
    // The channel's port as a recording that starts now sees it: its names,
    // and its line states while it is connected.
    std::shared_ptr<TRecordEvent> OpenedEvent(int channel) const;
    // Opens a file into slot; empty, or the message when it cannot open.
    QString OpenInto(std::unique_ptr<TRecordFile>& slot, const QString& path, TRecordFile::TMode mode,
                     std::unique_ptr<TRecordFormat> format, const QString& what);
    // Stops a file that failed or whose queue ran full, and tells the user.
    // what is a copy: the caller may be the file's own report, which goes
    // with the file.
    void StopByItself(std::unique_ptr<TRecordFile>& file, QString what);
    void DescribeChannels();
    void Changed();

    std::unique_ptr<TRecordFile> capture_;
    std::unique_ptr<TRecordFile> logs_[2];
};
