#pragma once
// Bytes given all at once (keys typed while another job sends, a paste, a
// quick-send string), sent in slices in their order. More typed bytes can be
// added while it waits.
//
// Threads: UI thread only.
#include "app/send/SendJob.h"

#include <vector>

class TBytesJob final : public TSendJob {
public:
    // typed: keys typed behind other jobs, which take further keys.
    TBytesJob(std::vector<std::uint8_t> bytes, bool typed);

    bool Typed() const { return typed_; }
    void Append(std::span<const std::uint8_t> bytes);

    TSendNext Step(TSendLine& line, std::size_t maxBytes) override;
    QString Name() const override { return QString(); }
    std::uint64_t Total() const override { return bytes_.size(); }
    std::uint64_t Done() const override { return next_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t next_ = 0;
    bool typed_;
};
