/*
 * Turns channel events, live or from a capture, into rows on one time line and finds the bytes
 * behind a row again. Both Add methods sort an event by kind: an opening sets the channel's
 * current name, data goes through Bytes and line or break events through Lines, and the builder
 * places the rows. A row holds only an offset into its source's byte stream, so the builder's
 * offsets and the byte store must be cleared and advanced together.
 */
#include "app/monitor/MonitorModel.h"

#include "platform/record/PcapngReader.h"
#include "platform/record/RecordFormat.h"

#include <algorithm>
#include <limits>

TMonitorModel::TMonitorModel()
    : builder_(rows_)
    , names_{"channel 1", "channel 2"}
{
}

void TMonitorModel::SetReceivedBuffer(int channel, const ByteChunks* buffer)
{
    const int source = MonitorSource(channel, false);
    received_[channel == 2 ? 1 : 0] = buffer;
    ClearSource(channel, false);
    // Must come after ClearSource, which sets the offset to 0. With 500 bytes already in the
    // buffer, the next received byte is number 500.
    if (buffer)
        builder_.ResetSource(source, buffer->Size());
}

void TMonitorModel::Named(int channel, std::string name)
{
    builder_.Opened(channel);
    std::uint16_t& current = current_[channel == 2 ? 1 : 0];
    // Compared with the channel's current name only: opening A, B and A again makes three entries,
    // so older rows keep the index they were given.
    if (names_[current] == name)
        return;
    // Names are few (one per connect); past the index's range the last
    // one stands for the rest.
    if (names_.size() > std::numeric_limits<std::uint16_t>::max()) {
        // Reached with 65536 names, when index 65535 is the last that fits. Rows that already use
        // that index show the new name as well.
        names_.back() = std::move(name);
        current = static_cast<std::uint16_t>(names_.size() - 1);
        return;
    }
    names_.push_back(std::move(name));
    current = static_cast<std::uint16_t>(names_.size() - 1);
}

const std::string& TMonitorModel::Name(std::uint16_t index) const
{
    return names_[std::min<std::size_t>(index, names_.size() - 1)];
}

void TMonitorModel::Changed(std::size_t before)
{
    if (rows_.Size() == before || !OnChanged)
        return;
    // A new row may have moved back past a few.
    const std::size_t first =
        before > TMonitorRowBuilder::kReorderRows ? before - TMonitorRowBuilder::kReorderRows : 0;
    OnChanged(first);
}

void TMonitorModel::Bytes(int channel, bool sent, const TStamp& stamp, const std::uint8_t* bytes,
                          std::size_t count)
{
    const int source = MonitorSource(channel, sent);
    // Received bytes that a channel buffer already holds are not stored twice; RowBytes makes the
    // same choice when it reads.
    if (sent || !received_[channel == 2 ? 1 : 0])
        kept_[source].Append(bytes, count);
    builder_.AddBytes(channel, sent, stamp, bytes, count, current_[channel == 2 ? 1 : 0]);
}

void TMonitorModel::Lines(int channel, TRecordKind kind, const TStamp& stamp, const TLineStates& lines)
{
    const std::uint16_t name = current_[channel == 2 ? 1 : 0];
    switch (kind) {
    case TRecordKind::LineChange:
        builder_.AddLines(channel, false, stamp, lines, name);
        break;
    case TRecordKind::OutputChange:
        builder_.AddLines(channel, true, stamp, lines, name);
        break;
    case TRecordKind::BreakReceived:
        builder_.AddBreak(channel, false, stamp, name);
        break;
    case TRecordKind::BreakSent:
        builder_.AddBreak(channel, true, stamp, name);
        break;
    // Both Add methods deal with these kinds before they get here.
    case TRecordKind::Received:
    case TRecordKind::Sent:
    case TRecordKind::Opened:
        break;
    }
}

void TMonitorModel::Add(const TRecordEvent& event)
{
    // The channel picks array slots further on, where anything but 2 would count as channel 1, so
    // other numbers are dropped here.
    if (event.Channel != 1 && event.Channel != 2)
        return;
    const std::size_t before = rows_.Size();
    switch (event.Kind) {
    case TRecordKind::Opened:
        Named(event.Channel, event.Port + " " + (event.Device.empty() ? "not connected" : event.Device));
        return;
    case TRecordKind::Received:
    case TRecordKind::Sent: {
        const bool sent = event.Kind == TRecordKind::Sent;
        // One event can carry several reads, each with its own stamp. The row count was taken
        // before the first, so listeners are told once for all of them.
        ForEachRead(event, [&](const TStamp& stamp, const std::uint8_t* bytes, std::size_t count) {
            Bytes(event.Channel, sent, stamp, bytes, count);
        });
        break;
    }
    default:
        Lines(event.Channel, event.Kind, event.Stamp, event.Lines);
        break;
    }
    Changed(before);
}

void TMonitorModel::Add(const TCaptureEvent& event)
{
    if (event.Channel != 1 && event.Channel != 2)
        return;
    const std::size_t before = rows_.Size();
    switch (event.Kind) {
    case TRecordKind::Opened:
        Named(event.Channel, event.Name);
        return;
    case TRecordKind::Received:
    case TRecordKind::Sent:
        Bytes(event.Channel, event.Kind == TRecordKind::Sent, event.Stamp, event.Bytes.data(), event.Bytes.size());
        break;
    default:
        Lines(event.Channel, event.Kind, event.Stamp, event.Lines);
        break;
    }
    Changed(before);
}

void TMonitorModel::ClearSource(int channel, bool sent)
{
    const int source = MonitorSource(channel, sent);
    rows_.Filter([source](const TMonitorRow& row) { return row.Source() != source; });
    // The filter may have removed or shifted the row the builder was still filling, so the next
    // bytes must start a new one.
    builder_.CloseRow();
    kept_[source].Clear();
    // Offsets start at 0 again, which fits a channel's received buffer only if that is emptied as
    // well.
    builder_.ResetSource(source, 0);
    if (OnChanged)
        OnChanged(0);
}

void TMonitorModel::Clear()
{
    rows_.Clear();
    builder_.CloseRow();
    for (int source = 0; source < kMonitorSources; ++source) {
        kept_[source].Clear();
        builder_.ResetSource(source, 0);
    }
    if (OnChanged)
        OnChanged(0);
}

void TMonitorModel::RowBytes(const TMonitorRow& row, std::vector<std::uint8_t>& out) const
{
    out.clear();
    if (row.Kind() != TMonitorKind::Data)
        return;
    const int source = row.Source();
    const ByteChunks* buffer = row.Sent() ? nullptr : received_[row.Channel() - 1];
    const ByteChunks& bytes = buffer ? *buffer : kept_[source];
    const std::uint64_t from = row.Offset();
    // Also keeps the subtraction below from wrapping around.
    if (from >= bytes.Size())
        return;
    // A row of 20 bytes at offset 90 in a store of 100 yields the 10 that are there.
    const std::size_t count = std::min<std::size_t>(row.Length, bytes.Size() - from);
    out.resize(count);
    bytes.Copy(from, count, out.data());
}

std::size_t TMonitorModel::MemoryBytes() const
{
    // Rounded up to whole blocks: one row past a full block counts as two blocks. Channel buffers
    // and names are not included.
    std::size_t total = (rows_.Size() + TMonitorRows::kBlockRows - 1) / TMonitorRows::kBlockRows
                        * TMonitorRows::kBlockRows * sizeof(TMonitorRow);
    for (const ByteChunks& kept : kept_)
        total += (kept.Size() + ByteChunks::kBlockBytes - 1) / ByteChunks::kBlockBytes * ByteChunks::kBlockBytes;
    return total;
}
