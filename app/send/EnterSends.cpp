/*
 * Maps an Enter choice to its bytes and its stored text, and reads that text back. Both text
 * conversions walk kEnterSendsRows; EnterBytes has its own cases, so a new choice needs one there
 * too.
 */
#include "app/send/EnterSends.h"

namespace {

constexpr std::uint8_t kCrLf[] = {'\r', '\n'};

} // namespace

std::span<const std::uint8_t> EnterBytes(TEnterSends value)
{
    switch (value) {
    case TEnterSends::CrLf:
        return kCrLf;
    case TEnterSends::Cr:
        // A view into kCrLf, whose static storage keeps the span valid.
        return {kCrLf, 1};
    case TEnterSends::Lf:
        return {kCrLf + 1, 1};
    }
    return kCrLf;
}

QString EnterSendsKey(int channel)
{
    return QStringLiteral("Enter%1").arg(channel == 2 ? 2 : 1);
}

QString EnterSendsIniValue(TEnterSends value)
{
    for (const TEnterSendsRow& row : kEnterSendsRows) {
        if (row.Value == value)
            return QLatin1String(row.IniValue);
    }
    return QString();
}

TEnterSends EnterSendsFromIni(const QString& text)
{
    // Outer spaces and letter case do not count: " crlf " reads as CrLf.
    const QString wanted = text.trimmed();
    for (const TEnterSendsRow& row : kEnterSendsRows) {
        if (wanted.compare(QLatin1String(row.IniValue), Qt::CaseInsensitive) == 0)
            return row.Value;
    }
    return kEnterSendsDefault;
}
