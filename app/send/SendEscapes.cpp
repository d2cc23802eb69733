/*
 * Turns a string with backslash escapes into the bytes to send. One pass gathers ordinary
 * characters in a run and encodes the run when an escape or the end of the text comes, while an
 * escape adds its byte directly, past the character set. The first error ends the pass, and the
 * result then holds a refusal and no bytes.
 */
#include "app/send/SendEscapes.h"

#include <optional>

namespace {

// Letters count on from 10: 'c' gives 99 - 97 + 10 = 12. An empty result means no digit, which
// keeps it apart from the digit 0.
std::optional<std::uint8_t> HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return static_cast<std::uint8_t>(u - '0');
    if (u >= 'a' && u <= 'f')
        return static_cast<std::uint8_t>(u - 'a' + 10);
    if (u >= 'A' && u <= 'F')
        return static_cast<std::uint8_t>(u - 'A' + 10);
    return std::nullopt;
}

// Starts from a fresh result, so bytes gathered before the error are not handed out.
TEncodedText Refused(const QString& why)
{
    TEncodedText result;
    result.Refusal = why;
    return result;
}

} // namespace

TEncodedText ParseSendEscapes(const QString& text, CharacterSet set)
{
    TEncodedText result;
    QString plain; // characters since the last escape, encoded together
    qsizetype plainStart = 0;
    const auto flushPlain = [&]() -> bool {
        if (plain.isEmpty())
            return true;
        TEncodedText encoded = EncodeText(plain, set);
        // EncodeText counts from the start of the run. In ab\r€ with Latin-1 the last run starts
        // at index 4 and is refused at 1, which gives position 5.
        if (!encoded.Refusal.isEmpty()) {
            // The position counts from the start of the whole string.
            encoded.Refusal = RefusalOf(encoded.RefusedCharacter, plainStart + encoded.RefusedAt, set);
            result = Refused(encoded.Refusal);
            return false;
        }
        result.Bytes.insert(result.Bytes.end(), encoded.Bytes.begin(), encoded.Bytes.end());
        plain.clear();
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            if (plain.isEmpty())
                plainStart = i;
            plain += text[i];
            continue;
        }
        // The run must go out before the escape's own byte, or the two would change places.
        if (!flushPlain())
            return result;
        const qsizetype at = i + 1; // the backslash, counted from 1
        if (i + 1 >= text.size())
            return Refused(QStringLiteral("A backslash at the end (position %1) escapes nothing; write \\\\ for "
                                          "a backslash.")
                               .arg(at));
        const QChar what = text[++i];
        switch (what.unicode()) {
        case 'r':
            result.Bytes.push_back('\r');
            continue;
        case 'n':
            result.Bytes.push_back('\n');
            continue;
        case 't':
            result.Bytes.push_back('\t');
            continue;
        case '\\':
            result.Bytes.push_back('\\');
            continue;
        case 'x': {
            // The length is tested first, so \x4 at the end of the text is refused and not read
            // past.
            const auto high = i + 1 < text.size() ? HexDigit(text[i + 1]) : std::nullopt;
            const auto low = i + 2 < text.size() ? HexDigit(text[i + 2]) : std::nullopt;
            if (!high || !low)
                return Refused(
                    QStringLiteral("\\x at position %1 needs two hexadecimal digits (\\x00 to \\xFF).").arg(at));
            // For \x4F this is 4 << 4 | 15 = 0x4F.
            result.Bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
            i += 2;
            continue;
        }
        default:
            return Refused(
                QStringLiteral("\\%1 at position %2 is not an escape; use \\r, \\n, \\t, \\\\ or \\xHH.")
                    .arg(what)
                    .arg(at));
        }
    }
    if (!flushPlain())
        return result;
    return result;
}
