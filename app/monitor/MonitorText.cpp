/*
 * Formats monitor rows as text for painting, copying and saving. DataLines lays out a row's bytes
 * by display mode, and LineCount works out the number of those lines without building them, so the
 * two must follow the same rules. Rows without data go through Event instead. The functions keep
 * no state: the caller passes in the row's bytes and the reference times.
 */
#include "app/monitor/MonitorText.h"

#include "app/display/DisplayRender.h"
#include "app/monitor/MonitorModel.h"
#include "platform/record/LogFormat.h"

#include <cstdio>
#include <ctime>

namespace MonitorText {
namespace {

using display_render::kBytesPerRow;
using display_render::kLineWidth;

std::string Duration(std::int64_t us, const char* sign)
{
    const char* minus = us < 0 ? "-" : sign;
    // Working on the magnitude keeps the remainder positive: -250 gives "-0.000250", and 1500000
    // with sign "+" gives "+1.500000".
    const std::int64_t magnitude = us < 0 ? -us : us;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%06lld", minus, static_cast<long long>(magnitude / 1000000),
                  static_cast<long long>(magnitude % 1000000));
    return text;
}

std::string TimeOfDay(std::int64_t realtimeUs, bool micro)
{
    // Rounds down for times before the epoch too, so the fraction stays between 0 and 999999: -1
    // gives second -1 and fraction 999999, where plain division would give second 0 and a negative
    // fraction.
    const std::int64_t seconds = realtimeUs >= 0 ? realtimeUs / 1000000 : (realtimeUs - 999999) / 1000000;
    const std::int64_t fraction = realtimeUs - seconds * 1000000;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    if (micro)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06lld", local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<long long>(fraction));
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03lld", local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<long long>(fraction / 1000));
    return text;
}

void AppendLine(std::string& out, const char* name, bool changed, bool on)
{
    // Lines that didn't change are left out, even when they are on.
    if (!changed)
        return;
    if (!out.empty())
        out += ' ';
    out += name;
    out += on ? " on" : " off";
}

std::string TrimmedEnd(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::vector<std::string> AsciiLines(const std::vector<std::uint8_t>& bytes)
{
    // Starts with one line, so a row without printable content still yields an empty line.
    std::vector<std::string> lines(1);
    for (const std::uint8_t b : bytes) {
        char picture = 0;
        // Bytes are rendered one at a time, so those that produce no character take up no room in
        // the line.
        if (display_render::AsciiLine(&b, 1, &picture) == 0)
            continue;
        // A new line starts only when another character needs it, so a line filled exactly to the
        // width isn't followed by an empty one.
        if (lines.back().size() == static_cast<std::size_t>(kLineWidth))
            lines.emplace_back();
        lines.back() += picture;
    }
    return lines;
}

} // namespace

std::string Stamp(const TMonitorRow& row, TStampFormat format, std::int64_t firstUs, std::int64_t previousUs)
{
    switch (format) {
    case TStampFormat::TimeOfDayMs:
        return TimeOfDay(row.RealtimeUs, false);
    case TStampFormat::TimeOfDayUs:
        return TimeOfDay(row.RealtimeUs, true);
    case TStampFormat::SinceFirst:
        // Differences use the monotonic clock, so setting the wall clock doesn't distort them.
        return Duration(row.MonotonicUs() - firstUs, "");
    case TStampFormat::SincePrevious:
        return Duration(row.MonotonicUs() - previousUs, "+");
    }
    return {};
}

std::string Source(const TMonitorModel& model, const TMonitorRow& row)
{
    return std::to_string(row.Channel()) + (row.Sent() ? " TX " : " RX ") + model.Name(row.Name);
}

std::string Event(const TMonitorRow& row)
{
    if (row.Kind() == TMonitorKind::Break)
        return "BREAK";
    std::string text;
    const std::uint16_t states = row.States();
    const std::uint16_t changed = row.Changed();
    // The masks turn into booleans here: states 1 with changed 3 gives "CTS on DSR off".
    AppendLine(text, "CTS", changed & TMonitorRow::kCts, states & TMonitorRow::kCts);
    AppendLine(text, "DSR", changed & TMonitorRow::kDsr, states & TMonitorRow::kDsr);
    AppendLine(text, "DTR", changed & TMonitorRow::kDtr, states & TMonitorRow::kDtr);
    AppendLine(text, "RTS", changed & TMonitorRow::kRts, states & TMonitorRow::kRts);
    return text;
}

std::vector<std::string> DataLines(const TMonitorRow& row, const std::vector<std::uint8_t>& bytes,
                                   std::uint8_t mode)
{
    if (row.Kind() != TMonitorKind::Data)
        return {Event(row)};
    const std::uint8_t layout = display_render::LayoutOf(mode);
    if (layout == display_render::kModeAscii)
        return AsciiLines(bytes);
    std::vector<std::string> lines;
    char text[kBytesPerRow * display_render::kColumnsPerByte];
    // The second condition lets the loop run once for an empty row, which keeps the promise of at
    // least one line. For 45 bytes the passes take 20, 20 and 5.
    for (std::size_t at = 0; at < bytes.size() || lines.empty(); at += kBytesPerRow) {
        const int count = static_cast<int>(std::min<std::size_t>(kBytesPerRow, bytes.size() - at));
        // The renderer returns the length it wrote. The text is copied into a string at once, so
        // the same buffer can serve the next line.
        lines.push_back(
            TrimmedEnd({text, static_cast<std::size_t>(display_render::HexLine(bytes.data() + at, count, text))}));
        if (layout == display_render::kModeBoth)
            lines.push_back(TrimmedEnd(
                {text, static_cast<std::size_t>(display_render::CharacterLine(bytes.data() + at, count, text))}));
        if (count == 0)
            break;
    }
    return lines;
}

int LineCount(const TMonitorRow& row, const std::vector<std::uint8_t>& bytes, std::uint8_t mode)
{
    if (row.Kind() != TMonitorKind::Data)
        return 1;
    const std::uint8_t layout = display_render::LayoutOf(mode);
    if (layout == display_render::kModeAscii) {
        // Must agree with the wrapping in AsciiLines, because the view derives row heights from
        // this count: 60 characters give 1 line, 61 give 2, and none still gives 1.
        std::size_t characters = 0;
        for (const std::uint8_t b : bytes)
            characters += display_render::IsLineEnd(b) ? 0 : 1;
        return characters == 0 ? 1 : static_cast<int>((characters + kLineWidth - 1) / kLineWidth);
    }
    // Rounds up to whole HEX lines: 21 bytes make 2, which become 4 when each has a character line
    // beneath it.
    const int rows = bytes.empty() ? 1 : static_cast<int>((bytes.size() + kBytesPerRow - 1) / kBytesPerRow);
    return layout == display_render::kModeBoth ? 2 * rows : rows;
}

std::string CopyLine(const std::string& stamp, const std::string& source, const TMonitorRow& row,
                     const std::vector<std::uint8_t>& bytes, std::uint8_t mode)
{
    std::string line = stamp + '\t' + source + '\t';
    const std::vector<std::string> lines = DataLines(row, bytes, mode);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += lines[i];
    }
    return line;
}

std::string SaveLine(const TMonitorRow& row, const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Saved lines use the wall clock whatever stamp format is on display; the monotonic part isn't
    // needed and is passed as 0.
    std::string line = LogTimeText({row.RealtimeUs, 0});
    line += row.Channel() == 2 ? " CH2" : " CH1";
    switch (row.Kind()) {
    case TMonitorKind::Data:
        line += row.Sent() ? " TX" : " RX";
        for (const std::uint8_t b : bytes) {
            line += ' ';
            // High half first: 0x4A becomes "4A".
            line += kHex[b >> 4];
            line += kHex[b & 15];
        }
        line += " | ";
        // Bytes outside 0x20 to 0x7E become dots, so each byte gives one ASCII character and
        // control bytes can't break the line.
        for (const std::uint8_t b : bytes)
            line += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
        break;
    // Line changes carry no RX or TX, as the signal names already tell the direction; a break
    // needs it.
    case TMonitorKind::Lines:
        line += ' ' + Event(row);
        break;
    case TMonitorKind::Break:
        line += row.Sent() ? " TX BREAK" : " RX BREAK";
        break;
    }
    line += '\n';
    return line;
}

} // namespace MonitorText
