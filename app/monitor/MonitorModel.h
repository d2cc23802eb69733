#pragma once
// TMonitorModel: both channels' traffic on one time line, as rows
// (TMonitorRow, built by TMonitorRowBuilder's rules), with the bytes the
// rows show and the names of the channels' ports.
//
// Bytes: a live monitor reads each channel's received bytes from that
// channel's received-data buffer (SetReceivedBuffer), which holds them
// anyway, so a received row costs only its 24 bytes; sent bytes, and every
// byte of a capture opened again, are kept here. ClearSource forgets a
// source's rows and bytes: the live monitor does so when the channel's
// buffer is cleared, so the rows are always those since the last clear.
//
// Changes are told through OnChanged with the first row index that changed
// (rows after it may have moved); the view coalesces them.
//
// Threads: UI thread only. Errors: none; Append may throw std::bad_alloc.
#include "app/monitor/MonitorRowBuilder.h"
#include "app/monitor/MonitorRows.h"
#include "platform/display/ByteChunks.h"
#include "platform/record/RecordEvent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct TCaptureEvent;

class TMonitorModel {
public:
    TMonitorModel();

    // Live: the channel's received bytes are read from buffer (not owned;
    // null: they are kept here). Its present size is where the next
    // received byte goes.
    void SetReceivedBuffer(int channel, const ByteChunks* buffer);

    TMonitorRowBuilder& Builder() { return builder_; }
    const TMonitorRowBuilder& Builder() const { return builder_; }

    // A channel's event as the channel port module reports it (live).
    void Add(const TRecordEvent& event);
    // An event read from a capture.
    void Add(const TCaptureEvent& event);

    // Forgets the rows and bytes of one source (channel, received or sent),
    // line and break rows included.
    void ClearSource(int channel, bool sent);
    void Clear();

    std::size_t Size() const { return rows_.Size(); }
    const TMonitorRow& Row(std::size_t i) const { return rows_[i]; }
    // The row's bytes (none for a line or break row, or where the buffer
    // holds them no more).
    void RowBytes(const TMonitorRow& row, std::vector<std::uint8_t>& out) const;
    // "COM1 /dev/ttyUSB0"; the channel's number alone before it was opened.
    const std::string& Name(std::uint16_t index) const;
    // Bytes kept here (sent bytes, a capture's bytes) and rows, in bytes.
    std::size_t MemoryBytes() const;

    std::function<void(std::size_t firstChanged)> OnChanged;

private:
    void Named(int channel, std::string name);
    void Changed(std::size_t before);
    void Bytes(int channel, bool sent, const TStamp& stamp, const std::uint8_t* bytes, std::size_t count);
    void Lines(int channel, TRecordKind kind, const TStamp& stamp, const TLineStates& lines);

    TMonitorRows rows_;
    TMonitorRowBuilder builder_;
    const ByteChunks* received_[2] = {nullptr, nullptr};
    // Per source: the bytes kept here, from the start of its stream.
    ByteChunks kept_[kMonitorSources];
    std::vector<std::string> names_;
    std::uint16_t current_[2] = {0, 1};
};
