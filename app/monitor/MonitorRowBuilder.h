#pragma once
// TMonitorRowBuilder: the rules that turn the channels' events into rows.
// A row of bytes grows while its source's bytes keep coming; a new row
// starts when
//   - the source changes (another row came in between);
//   - a pause longer than the threshold (PauseUs, measured on the monotonic
//     clock between one read and the next) has passed;
//   - in ASCII, after a line end (CR, LF, or a pair CR LF / LF CR);
//   - the row holds kMaxRowBytes.
// A change of the control lines and a break are rows of their own. The
// rules apply to the events as they come: a change of the threshold or of
// the line-end rule holds from the next event on.
//
// Rows are kept in the order of their first stamp: the new rows of a read
// whose stamp is earlier than the rows of other sources before them (the
// other channel's events reached the window first) move back past those, at
// most kReorderRows.
//
// Threads: plain C++, one thread. Errors: none.
#include "app/monitor/MonitorRows.h"

#include <array>
#include <cstddef>
#include <cstdint>

class TMonitorRowBuilder {
public:
    static constexpr std::uint16_t kMaxRowBytes = 240;
    static constexpr std::size_t kReorderRows = 64;
    static constexpr std::int64_t kDefaultPauseUs = 50000;

    explicit TMonitorRowBuilder(TMonitorRows& rows)
        : rows_(rows)
    {
    }

    std::int64_t PauseUs() const { return pauseUs_; }
    void SetPauseUs(std::int64_t us) { pauseUs_ = us; }
    bool SplitLineEnds() const { return splitLineEnds_; }
    void SetSplitLineEnds(bool on) { splitLineEnds_ = on; }

    // One read (or write) of count bytes of a source, stamped stamp; the
    // source's bytes so far (its stream offset) grow by count.
    void AddBytes(int channel, bool sent, const TStamp& stamp, const std::uint8_t* bytes, std::size_t count,
                  std::uint16_t name);
    // A control-line report of the channel: its input lines (sent false) or
    // its output lines (sent true), as they are now. A report that changes
    // nothing makes no row.
    void AddLines(int channel, bool sent, const TStamp& stamp, const TLineStates& lines, std::uint16_t name);
    void AddBreak(int channel, bool sent, const TStamp& stamp, std::uint16_t name);
    // The channel was opened: its lines start over (all off).
    void Opened(int channel);

    // Where the source's next byte goes in its stream.
    std::uint64_t StreamEnd(int source) const { return streamEnd_[source]; }
    // Forgets the source's bytes (its rows are gone): its stream starts at
    // offset, and no row of it is open.
    void ResetSource(int source, std::uint64_t offset);
    // The rows moved (a filter): no row is open.
    void CloseRow() { open_ = kNone; }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};

    // Moves the rows [first, end), all of one read, back into time order.
    void Settle(std::size_t first);
    TMonitorRow NewRow(int source, TMonitorKind kind, const TStamp& stamp, std::uint16_t name) const;

    TMonitorRows& rows_;
    std::int64_t pauseUs_ = kDefaultPauseUs;
    bool splitLineEnds_ = true;
    std::array<std::uint64_t, kMonitorSources> streamEnd_{};
    std::array<std::uint16_t, 2> lines_{}; // per channel, LineBits

    // The row bytes may join.
    std::size_t open_ = kNone;
    int openSource_ = 0;
    std::int64_t lastReadUs_ = 0; // monotonic stamp of its last read
    std::uint8_t lineEnd_ = 0;    // its last byte, when a line end
    bool closed_ = false;         // it takes no more bytes
};
