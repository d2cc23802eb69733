/*
 * Turns record events into the bytes of a channel's log: either the received bytes alone, or
 * readable lines stamped with local time. Both encoders append to the caller's buffer and leave
 * what it already holds. Byte lines are built from a table made at compile time. Line changes are
 * told against the states kept from the previous opening or line event, so events must be encoded
 * in the order they happened.
 */
#include "platform/record/LogFormat.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void Append(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// " XY" for every byte value, and the character the text column shows.
struct THexCell {
    // Three characters for the hexadecimal column, then one for the text column: 0x41 is stored as
    // " 41A", 0x0D as " 0D.".
    char text[4];
};
constexpr std::array<THexCell, 256> MakeHexCells()
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<THexCell, 256> cells{};
    for (int b = 0; b < 256; ++b) {
        cells[static_cast<std::size_t>(b)] = {{' ', kHex[b >> 4], kHex[b & 0x0F],
                                               static_cast<char>(b >= 0x20 && b < 0x7F ? b : '.')}};
    }
    return cells;
}
constexpr std::array<THexCell, 256> kHexCells = MakeHexCells();

void AppendBytesLine(std::vector<std::uint8_t>& out, const char* direction, const std::uint8_t* bytes,
                     std::size_t count)
{
    out.push_back(' ');
    Append(out, direction);
    // " 41" per byte, " | ", then one character per byte: whole cells are
    // stored (the fourth byte of each is overwritten by the next), which the
    // compiler does as one store a byte.
    const std::size_t start = out.size();
    // For two bytes this makes room for 12: hexadecimal in 0 to 5, the bar in 6 to 8, text in 9
    // and 10, and one spare that the last resize cuts off.
    out.resize(start + count * 4 + 4);
    std::uint8_t* hex = out.data() + start;
    std::uint8_t* text = hex + count * 3 + 3;
    for (std::size_t i = 0; i < count; ++i) {
        const THexCell& cell = kHexCells[bytes[i]];
        std::memcpy(hex + 3 * i, cell.text, 4);
        text[i] = static_cast<std::uint8_t>(cell.text[3]);
    }
    // Must follow the loop: the last cell's fourth byte lands on the bar's first position and is
    // covered here.
    std::memcpy(hex + 3 * count, " | ", 3);
    out.resize(start + count * 4 + 3);
}

void AppendLine(std::vector<std::uint8_t>& out, const char* name, bool changed, bool on)
{
    if (!changed)
        return;
    out.push_back(' ');
    Append(out, name);
    Append(out, on ? " on" : " off");
}

}

std::string LogTimeText(const TStamp& stamp)
{
    const std::int64_t seconds = stamp.RealtimeUs / 1000000;
    const auto micros = static_cast<long>(stamp.RealtimeUs % 1000000);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    ::localtime_r(&t, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char text[48];
    std::snprintf(text, sizeof text, "%s.%06ld", date, micros);
    return text;
}

void TRawLogFormat::Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out)
{
    // Sent bytes, breaks and line changes leave the raw log untouched.
    if (event.Kind == TRecordKind::Received)
        out.insert(out.end(), event.Bytes.begin(), event.Bytes.end());
}

void TTextLogFormat::Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out)
{
    if (event.Kind == TRecordKind::Opened) {
        // An opening writes nothing; it sets the states that the next line change is compared
        // with.
        lines_ = event.Lines;
        return;
    }
    if (event.Kind == TRecordKind::Received || event.Kind == TRecordKind::Sent) {
        const char* direction = event.Kind == TRecordKind::Received ? "RX" : "TX";
        ForEachRead(event, [&](const TStamp& stamp, const std::uint8_t* bytes, std::size_t count) {
            Append(out, LogTimeText(stamp));
            AppendBytesLine(out, direction, bytes, count);
            out.push_back('\n');
        });
        return;
    }
    // The time goes in before it is known whether the event makes a line, so its start is kept to
    // take it back.
    const std::size_t start = out.size();
    Append(out, LogTimeText(event.Stamp));
    switch (event.Kind) {
    case TRecordKind::Received:
    case TRecordKind::Sent:
        break;
    case TRecordKind::BreakReceived:
        Append(out, " RX BREAK");
        break;
    case TRecordKind::BreakSent:
        Append(out, " TX BREAK");
        break;
    case TRecordKind::LineChange:
    case TRecordKind::OutputChange: {
        const TLineStates& now = event.Lines;
        const bool input = event.Kind == TRecordKind::LineChange;
        const std::size_t before = out.size();
        if (input) {
            AppendLine(out, "CTS", now.Cts != lines_.Cts, now.Cts);
            AppendLine(out, "DSR", now.Dsr != lines_.Dsr, now.Dsr);
        } else {
            AppendLine(out, "DTR", now.Dtr != lines_.Dtr, now.Dtr);
            AppendLine(out, "RTS", now.Rts != lines_.Rts, now.Rts);
        }
        // Has to follow the comparisons above, which need the old states.
        lines_ = now;
        // A report of a line that did not change (the states after opening)
        // makes no line.
        if (out.size() == before) {
            out.resize(start);
            return;
        }
        break;
    }
    case TRecordKind::Opened:
        break;
    }
    out.push_back('\n');
}
