/*
 * Turns stamped reads, line reports and breaks into rows appended to the shared row store. Bytes
 * extend the open row or start another, while line and break rows end the open one. Each path
 * finishes in Settle, which moves late rows back into time order and keeps the index of the open
 * row right.
 */
#include "app/monitor/MonitorRowBuilder.h"

#include "app/display/DisplayRender.h"

#include <algorithm>

using display_render::IsLineEnd;

TMonitorRow TMonitorRowBuilder::NewRow(int source, TMonitorKind kind, const TStamp& stamp,
                                       std::uint16_t name) const
{
    TMonitorRow row;
    row.RealtimeUs = stamp.RealtimeUs;
    row.SetMonotonicUs(stamp.MonotonicNs / 1000);
    row.SetSourceKind(source, kind);
    row.Name = name;
    return row;
}

void TMonitorRowBuilder::Settle(std::size_t first)
{
    const std::size_t end = rows_.Size();
    if (first >= end)
        return;
    // The first new row stands for the whole group, since rows made by one read carry the same
    // stamp. A read that only extended the open row added none and has returned above.
    const TMonitorRow& row = rows_[first];
    const std::int64_t us = row.MonotonicUs();
    std::size_t to = first;
    while (to > 0 && first - to < kReorderRows) {
        const TMonitorRow& before = rows_[to - 1];
        // A source's own rows keep their order (their bytes follow on).
        if (before.Source() == row.Source() || before.MonotonicUs() <= us)
            break;
        --to;
    }
    if (to == first)
        return;
    rows_.MoveBack(first, to);
    // The open row may be among those moved, so its index shifts with them: with first 10 and to
    // 8, open row 11 becomes 9.
    if (open_ != kNone && open_ >= first)
        open_ = to + (open_ - first);
}

void TMonitorRowBuilder::AddBytes(int channel, bool sent, const TStamp& stamp, const std::uint8_t* bytes,
                                  std::size_t count, std::uint16_t name)
{
    if (count == 0)
        return;
    const int source = MonitorSource(channel, sent);
    const std::int64_t us = stamp.MonotonicNs / 1000;
    // Only the last row takes the bytes of a new read: any row after it
    // means another source came in between.
    bool joins = open_ != kNone && openSource_ == source && open_ == rows_.Size() - 1 && !closed_
                 && us - lastReadUs_ <= pauseUs_;
    const std::size_t firstNew = rows_.Size();
    std::size_t i = 0;
    while (i < count) {
        // lineEnd_ outlives the call, so a CR ending one read and an LF starting the next still
        // share a row. A second CR equals lineEnd_, is no pair, and starts a new row.
        if (joins && splitLineEnds_ && lineEnd_ != 0) {
            // After one line end, the other one of a pair still belongs.
            const std::uint8_t b = bytes[i];
            const bool pair = IsLineEnd(b) && b != lineEnd_;
            lineEnd_ = 0;
            if (pair && rows_[open_].Length < kMaxRowBytes) {
                ++rows_[open_].Length;
                ++streamEnd_[source];
                ++i;
            }
            closed_ = true;
            joins = false;
            continue;
        }
        if (!joins) {
            TMonitorRow row = NewRow(source, TMonitorKind::Data, stamp, name);
            row.SetOffset(streamEnd_[source]);
            rows_.Append(row);
            open_ = rows_.Size() - 1;
            openSource_ = source;
            lineEnd_ = 0;
            closed_ = false;
        }
        TMonitorRow& row = rows_[open_];
        // A row with 230 bytes takes 10 of 30 waiting ones; the other 20 go round the loop into a
        // new row.
        std::size_t take = std::min<std::size_t>(count - i, kMaxRowBytes - row.Length);
        if (splitLineEnds_) {
            const std::size_t end = display_render::FindLineEnd(bytes + i, 0, take, take);
            if (end < take) {
                take = end + 1;
                lineEnd_ = bytes[i + end];
            }
        }
        row.Length = static_cast<std::uint16_t>(row.Length + take);
        streamEnd_[source] += take;
        i += take;
        joins = row.Length < kMaxRowBytes;
        closed_ = !joins;
    }
    // The pause is measured from the latest read, not from the row's start, so a steady flow can
    // fill a row however long it takes.
    lastReadUs_ = us;
    Settle(firstNew);
}

void TMonitorRowBuilder::AddLines(int channel, bool sent, const TStamp& stamp, const TLineStates& lines,
                                  std::uint16_t name)
{
    const std::uint16_t mask =
        sent ? (TMonitorRow::kDtr | TMonitorRow::kRts) : (TMonitorRow::kCts | TMonitorRow::kDsr);
    std::uint16_t& known = lines_[channel == 2 ? 1 : 0];
    const std::uint16_t now = LineBits(lines);
    // With known 1 (CTS) and a received report of 3 (CTS and DSR), the XOR leaves 2, so just DSR
    // counts as changed.
    const std::uint16_t changed = (now ^ known) & mask;
    // The other direction's bits are kept as they were, so that its own next report still shows
    // their changes.
    known = static_cast<std::uint16_t>((known & ~mask) | (now & mask));
    if (changed == 0)
        return;
    TMonitorRow row = NewRow(MonitorSource(channel, sent), TMonitorKind::Lines, stamp, name);
    row.SetLines(now, changed);
    // Needed although the new row comes last: Settle may move it back before the data row, which
    // would then be last again and take more bytes.
    open_ = kNone;
    rows_.Append(row);
    Settle(rows_.Size() - 1);
}

void TMonitorRowBuilder::AddBreak(int channel, bool sent, const TStamp& stamp, std::uint16_t name)
{
    open_ = kNone;
    rows_.Append(NewRow(MonitorSource(channel, sent), TMonitorKind::Break, stamp, name));
    Settle(rows_.Size() - 1);
}

void TMonitorRowBuilder::Opened(int channel)
{
    lines_[channel == 2 ? 1 : 0] = 0;
}

void TMonitorRowBuilder::ResetSource(int source, std::uint64_t offset)
{
    streamEnd_[source] = offset;
    open_ = kNone;
}
