#pragma once
// Files sent with XMODEM or YMODEM (TModemSender) as a job of a channel: the
// receiver's answers reach it while it runs, its blocks go to the line, the
// files are read as the blocks need them.
//
// Threads: UI thread only. Errors: Open says why a file cannot be read or
// sent; the transfer's own failures end the job with a reason.
#include "app/send/ModemSender.h"
#include "app/send/SendJob.h"

#include <QStringList>

#include <memory>
#include <vector>

class QFile;

class TModemJob final : public TSendJob {
public:
    // XMODEM takes one file, and not an empty one. Null with why set when a
    // file cannot be opened or sent.
    static std::unique_ptr<TModemJob> Open(TModemProtocol protocol, const QStringList& paths, TModemTiming timing,
                                           QString& why);
    ~TModemJob() override;

    TSendNext Step(TSendLine& line, std::size_t maxBytes) override;
    bool TakesReceived() const override { return true; }
    TSendNext Received(TSendLine& line, std::span<const std::uint8_t> bytes) override;
    TSendNext Timeout(TSendLine& line) override;
    void Stop(TSendLine& line) override;

    QString Name() const override;
    std::uint64_t Total() const override { return total_; }
    std::uint64_t Done() const override { return sender_->TotalAcknowledged(); }
    QString Failure() const override;

    const TModemSender& Sender() const { return *sender_; }

private:
    TModemJob() = default;
    TSendNext Answered(TSendLine& line, const std::vector<std::uint8_t>& out);
    TSendNext Next();

    TModemProtocol protocol_ = TModemProtocol::Xmodem;
    std::vector<std::unique_ptr<QFile>> files_;
    QStringList names_;
    std::unique_ptr<TModemSender> sender_;
    std::uint64_t total_ = 0;
    std::vector<std::uint8_t> reply_; // waits for the reply delay
};
