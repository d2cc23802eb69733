#pragma once
// What the Enter key sends on a channel: CR LF (the default), CR or LF. A line
// end in pasted text is sent the same way. The choice is a program option,
// per channel, kept in the session file's section `Options` as `Enter1` /
// `Enter2` with the values "CRLF", "CR" and "LF"; any other value reads as
// the default.
//
// Threads: pure functions, any thread.
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

enum class TEnterSends { CrLf, Cr, Lf };

inline constexpr TEnterSends kEnterSendsDefault = TEnterSends::CrLf;

struct TEnterSendsRow {
    TEnterSends Value;
    const char* IniValue; // as stored in Options
    const char* Caption;  // the Send menu's item, with its access key
};

inline constexpr std::array<TEnterSendsRow, 3> kEnterSendsRows = {{
    {TEnterSends::CrLf, "CRLF", "Enter sends CR &LF"},
    {TEnterSends::Cr, "CR", "Enter sends &CR"},
    {TEnterSends::Lf, "LF", "Enter sends LF &only"},
}};

// The bytes, in order.
std::span<const std::uint8_t> EnterBytes(TEnterSends value);

// The option's key for a channel (1 or 2): "Enter1", "Enter2".
QString EnterSendsKey(int channel);
QString EnterSendsIniValue(TEnterSends value);
TEnterSends EnterSendsFromIni(const QString& text);
