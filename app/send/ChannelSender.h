#pragma once
// TChannelSender: everything one channel sends, in order. Typed keys go out
// at once while nothing else sends; while a paste, a quick-send string or a
// file sends, they wait behind it, as do further pastes and files. Each job
// hands its bytes to the channel's one send call (ChannelPanel::SendAsTyped,
// which draws, records and queues them) in slices of at most kSliceBytes,
// for at most kSliceMs at a time, and only while fewer than kHighWaterBytes
// wait for the port, so the window answers between slices and a stop drops
// little. A file's progress goes to the channel's wide status panel at most
// every kProgressMs; its end (sent, stopped, failed) once.
//
// While an XMODEM or YMODEM transfer runs, what the channel receives is its
// receiver's answers: TakeReceived hands them to it, and they are not shown.
//
// Stop ends the running job and drops every job behind it and every byte
// not yet written to the port; a transfer sends its cancel. PortClosed does
// the same without a cancel (the port is gone) and reports the reason; told
// while a job sends (a write failed under it), it takes effect once the job's
// call returns.
//
// Threads: UI thread only. Errors: a send that raises (a closed port) ends
// every job with "the port was lost"; Type lets the error of a key sent at
// once out to its caller, as a key always did.
#include "app/send/SendJob.h"
#include "app/send/SendProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class TChannelSender final : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kSliceBytes = 4096;
    static constexpr int kSliceMs = 4;
    static constexpr std::size_t kHighWaterBytes = 16 * 1024;
    static constexpr int kPollMs = 2;
    static constexpr int kProgressMs = 250;

    struct TPort {
        TSendLine Line;
        // Drops what waits for the port; how many bytes it dropped.
        std::function<std::size_t()> DropWaiting;
        // The channel's wide status panel.
        std::function<void(const QString&)> Notice;
    };

    explicit TChannelSender(TPort port, QObject* parent = nullptr);
    ~TChannelSender() override;

    void Type(std::span<const std::uint8_t> bytes);
    // A paste or a quick-send string; starts at once when nothing sends.
    void SendBytes(std::vector<std::uint8_t> bytes);
    void Add(std::unique_ptr<TSendJob> job);

    // Whether anything sends or waits to.
    bool Busy() const { return !jobs_.empty(); }
    // Received bytes for a running transfer; false when there is none.
    bool TakeReceived(std::span<const std::uint8_t> bytes);

    void Stop();
    void PortClosed(const QString& reason);
    // Ends everything without a word (the window closes).
    void Abandon();

    // How the last named job ended, and its last sentence (for tests).
    struct TEnded {
        TSendEnd End = TSendEnd::Sent;
        QString Text;
    };
    std::function<void(const TEnded&)> OnEnded;

private:
    void Schedule(int ms);
    void Pump();
    void Apply(const TSendNext& next);
    void AnswerWaitOver();
    void Finish(TSendEnd end, const QString& reason = QString());
    void DropAll();
    void ShowProgress(bool now);
    template <typename Action>
    bool Guarded(Action action);

    TPort port_;
    std::deque<std::unique_ptr<TSendJob>> jobs_;
    QTimer timer_;
    QTimer answerTimer_;
    QElapsedTimer started_;
    QElapsedTimer lastProgress_;
    int delayMs_ = -1; // a delay to count once what waits is written
    bool awaitingAnswer_ = false;
    bool pumping_ = false;
    bool inJob_ = false;   // a job's call runs (its send may report a failure)
    QString closedReason_; // a port failure reported meanwhile
};
