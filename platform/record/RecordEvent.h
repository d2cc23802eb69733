#pragma once
// One event of a channel as the capture and the logs record it: bytes read
// from the port or written to it, a change of a control line, a break seen or
// sent, or the port being opened. Stamped where it was seen (see TStamp).
//
// Threads: plain values; made on the UI thread, read by the writer threads.
#include "platform/serial/thread/Stamp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TRecordKind : std::uint8_t {
    Received,       // Bytes: what one read gave
    Sent,           // Bytes: what one write took
    LineChange,     // Lines: the states after CTS or DSR changed
    OutputChange,   // Lines: the states after the program set DTR or RTS
    BreakReceived,
    BreakSent,
    Opened,         // Port, Device: the port was opened under these names
};

// The control lines as the program knows them at the event. For Opened, the
// states later changes are told against: all off for a port that has just
// opened (its states follow as a LineChange), the current ones for a
// recording that starts on an open port.
struct TLineStates {
    bool Cts = false;
    bool Dsr = false;
    bool Dtr = false;
    bool Rts = false;

    friend bool operator==(const TLineStates&, const TLineStates&) = default;
};

struct TRecordEvent {
    int Channel = 1;   // 1 or 2
    TRecordKind Kind = TRecordKind::Received;
    TStamp Stamp;
    TLineStates Lines;
    std::vector<std::uint8_t> Bytes;
    // Received: the reads the bytes came from, in order, their sizes adding
    // up to Bytes.size(); a flood passes many reads in one event. Empty: the
    // bytes are one read, stamped Stamp.
    std::vector<TReadPart> Reads;
    std::string Port;
    std::string Device;
};
