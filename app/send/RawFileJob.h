#pragma once
// A file sent as it is, byte for byte, with optional pacing: a delay after
// each byte, and one after each line end (LF, CR LF counted once at its LF,
// or CR alone). Without pacing it goes in slices as fast as the port takes
// it. The file is read in blocks as it goes.
//
// Threads: UI thread only. Errors: Open says why a file cannot be read; a
// read that fails later ends the job with that reason.
#include "app/send/SendJob.h"

#include <QFile>

#include <memory>
#include <vector>

struct TRawPacing {
    int ByteDelayMs = 0;
    int LineDelayMs = 0;
    bool Paced() const { return ByteDelayMs > 0 || LineDelayMs > 0; }
};

class TRawFileJob final : public TSendJob {
public:
    // Null with why set when the file cannot be opened.
    static std::unique_ptr<TRawFileJob> Open(const QString& path, TRawPacing pacing, QString& why);

    TSendNext Step(TSendLine& line, std::size_t maxBytes) override;
    QString Name() const override { return name_; }
    std::uint64_t Total() const override { return size_; }
    std::uint64_t Done() const override { return sent_; }
    QString Failure() const override { return failure_; }

private:
    TRawFileJob(const QString& path, TRawPacing pacing);
    // Keeps at least two unsent bytes in the buffer while the file has them
    // (a CR needs the byte after it); false on a read error.
    bool Fill();
    bool LineEndAt(std::size_t index) const;

    QFile file_;
    QString name_;
    TRawPacing pacing_;
    std::uint64_t size_ = 0;
    std::uint64_t sent_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    bool atEnd_ = false;
    QString failure_;
};
