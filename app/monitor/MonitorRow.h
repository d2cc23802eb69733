#pragma once
// TMonitorRow: one row of the monitor, packed into 24 bytes (a row is kept for
// every line or pause of traffic, so its size is the monitor's memory):
// when it began (the wall clock, and the monotonic clock that its gaps are
// measured on), its source (channel 1 or 2, received or sent), what it holds
// (bytes, a change of the control lines, a break) and, for bytes, where they
// lie in that source's byte stream and how many there are.
//
// A line row keeps the states after the change and which lines changed:
// received changes are CTS and DSR, sent ones DTR and RTS (the program's own).
//
// Threads: plain values.
#include "platform/record/RecordEvent.h"

#include <cstdint>

enum class TMonitorKind : std::uint8_t { Data, Lines, Break };

// The four sources: channel 1 received, 1 sent, 2 received, 2 sent.
inline constexpr int kMonitorSources = 4;

inline int MonitorSource(int channel, bool sent)
{
    return (channel == 2 ? 2 : 0) + (sent ? 1 : 0);
}

struct TMonitorRow {
    static constexpr std::uint16_t kCts = 1, kDsr = 2, kDtr = 4, kRts = 8;
    static constexpr std::int64_t kMaxMonotonicUs = (std::int64_t{1} << 48) - 1;
    static constexpr std::uint64_t kMaxOffset = (std::uint64_t{1} << 40) - 1;

    std::int64_t MonotonicUs() const { return (std::int64_t{monoHigh_} << 32) | monoLow_; }
    void SetMonotonicUs(std::int64_t us)
    {
        const std::uint64_t v = us < 0 ? 0 : us > kMaxMonotonicUs ? kMaxMonotonicUs : std::uint64_t(us);
        monoLow_ = static_cast<std::uint32_t>(v);
        monoHigh_ = static_cast<std::uint16_t>(v >> 32);
    }

    // Where the row's bytes start in its source's byte stream.
    std::uint64_t Offset() const { return (std::uint64_t{offsetHigh_} << 32) | offsetLow_; }
    void SetOffset(std::uint64_t offset)
    {
        offsetLow_ = static_cast<std::uint32_t>(offset);
        offsetHigh_ = static_cast<std::uint8_t>(offset >> 32);
    }

    int Source() const { return kindSource_ & 3; }
    int Channel() const { return Source() < 2 ? 1 : 2; }
    bool Sent() const { return (Source() & 1) != 0; }
    TMonitorKind Kind() const { return static_cast<TMonitorKind>(kindSource_ >> 2); }
    void SetSourceKind(int source, TMonitorKind kind)
    {
        kindSource_ = static_cast<std::uint8_t>((source & 3) | (static_cast<int>(kind) << 2));
    }

    // Lines: the states after the change, and which changed (kept in Length).
    std::uint16_t States() const { return Length & 0x0F; }
    std::uint16_t Changed() const { return (Length >> 4) & 0x0F; }
    void SetLines(std::uint16_t states, std::uint16_t changed)
    {
        Length = static_cast<std::uint16_t>((states & 0x0F) | ((changed & 0x0F) << 4));
    }

    friend bool operator==(const TMonitorRow&, const TMonitorRow&) = default;

    // The fields in the order they pack.
    std::int64_t RealtimeUs = 0;

private:
    std::uint32_t monoLow_ = 0;
    std::uint16_t monoHigh_ = 0;

public:
    // Index of the name the channel had then (TMonitorModel::Name).
    std::uint16_t Name = 0;

private:
    std::uint32_t offsetLow_ = 0;
    std::uint8_t offsetHigh_ = 0;
    std::uint8_t kindSource_ = 0;

public:
    // Data: the number of bytes.
    std::uint16_t Length = 0;
};

static_assert(sizeof(TMonitorRow) == 24, "a row is the monitor's memory: keep it small");

inline std::uint16_t LineBits(const TLineStates& lines)
{
    return static_cast<std::uint16_t>((lines.Cts ? TMonitorRow::kCts : 0) | (lines.Dsr ? TMonitorRow::kDsr : 0)
                                      | (lines.Dtr ? TMonitorRow::kDtr : 0) | (lines.Rts ? TMonitorRow::kRts : 0));
}
