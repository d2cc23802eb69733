#pragma once
// The two formats of a channel's log file.
//
// Raw: exactly the received bytes, nothing else.
//
// Text: one line per event, the local wall-clock time to the microsecond
// first:
//   2026-12-20 23:01:02.123456 RX 41 42 0D | AB.
//   2026-12-20 23:01:02.200000 TX 0D | .
//   2026-12-20 23:01:03.000000 CTS on
//   2026-12-20 23:01:03.500000 RX BREAK
// Read and written bytes in hexadecimal, then after a bar the same bytes as
// characters (printable ASCII as itself, every other byte as "."). Input
// line changes name the line that changed (CTS, DSR; both when both did),
// the program's own changes of DTR and RTS likewise; breaks read "RX BREAK"
// (received) or "TX BREAK" (sent); the states a change is told against are
// those an open event gave (see TRecordKind::Opened). Lines end in LF.
//
// Threads: one writer thread at a time. Errors: none (pure encoding).
#include "platform/record/RecordFormat.h"

#include <string>

class TRawLogFormat final : public TRecordFormat {
public:
    void Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out) override;
};

class TTextLogFormat final : public TRecordFormat {
public:
    void Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out) override;

private:
    TLineStates lines_;   // as the last line event left them
};

// "2026-12-20 23:01:02.123456": the stamp's wall-clock time in the local
// time zone.
std::string LogTimeText(const TStamp& stamp);
