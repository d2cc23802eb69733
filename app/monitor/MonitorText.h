#pragma once
// The texts of the monitor's rows: the stamp in one of four formats, the
// source, the data laid out as the receive display lays out its lines
// (ASCII lines of up to 60 characters without CR and LF, HEX lines of 20
// bytes, or in "both" a HEX line over a character line), the line of a
// copy, and the line of a saved file.
//
// Saved files take the text log's format, with the channel after the time:
//   2026-12-20 23:01:02.123456 CH1 RX 41 42 0D | AB.
//   2026-12-20 23:01:02.130012 CH2 TX 06 | .
//   2026-12-20 23:01:03.000410 CH1 CTS on
//   2026-12-20 23:01:03.500007 CH2 RX BREAK
//
// Threads: any (pure functions; local time through localtime_r).
#include "app/monitor/MonitorRow.h"

#include <cstdint>
#include <string>
#include <vector>

class TMonitorModel;

enum class TStampFormat { TimeOfDayMs, TimeOfDayUs, SinceFirst, SincePrevious };

namespace MonitorText {

// first and previous: the monotonic stamps of the first row shown and of
// the row shown before this one (this row's own for the first).
std::string Stamp(const TMonitorRow& row, TStampFormat format, std::int64_t firstUs, std::int64_t previousUs);
// "1 RX COM1 /dev/ttyUSB0".
std::string Source(const TMonitorModel& model, const TMonitorRow& row);
// What a line or break row says: "CTS on", "DTR off RTS on", "BREAK".
std::string Event(const TMonitorRow& row);
// The lines a row takes in a display mode (0 ASCII, 1 HEX, 2 both; other
// values as HEX): at least one.
std::vector<std::string> DataLines(const TMonitorRow& row, const std::vector<std::uint8_t>& bytes,
                                   std::uint8_t mode);
// How many lines DataLines gives.
int LineCount(const TMonitorRow& row, const std::vector<std::uint8_t>& bytes, std::uint8_t mode);
// The row as one line of a copy: stamp, source and data separated by tabs
// (the data's lines joined by blanks).
std::string CopyLine(const std::string& stamp, const std::string& source, const TMonitorRow& row,
                     const std::vector<std::uint8_t>& bytes, std::uint8_t mode);
// The row as a line of a saved file (see above), with its LF.
std::string SaveLine(const TMonitorRow& row, const std::vector<std::uint8_t>& bytes);

} // namespace MonitorText
