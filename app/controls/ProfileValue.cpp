/*
 * Prepares text for the INI file by adding quotes where a read would strip something, then checks
 * that the encoded result fits what a read returns.
 */
#include "app/controls/ProfileValue.h"

#include "kit/IniText.h"
#include "kit/Korvanemisc.h"

namespace {

constexpr std::size_t kReadBytes = 255;

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool NeedsQuotes(const QString& text)
{
    if (text.isEmpty())
        return false;
    return IsBlank(text.front()) || IsBlank(text.back()) || text.front() == QLatin1Char('"')
           || text.front() == QLatin1Char('\'');
}

} // namespace

std::optional<QString> ExactProfileValue(TIniEditor& ini, const QString& text)
{
    const QString value = NeedsQuotes(text) ? QLatin1Char('"') + text + QLatin1Char('"') : text;
    const std::optional<std::string> bytes = EncodeIniText(value, ini.Encoding());
    // The limit counts encoded bytes with the quotes: 254 one-byte characters starting with a
    // blank become 256 and give nullopt.
    if (!bytes || bytes->size() > kReadBytes)
        return std::nullopt;
    return value;
}
