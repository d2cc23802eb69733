/*
 * Turns text into the bytes of one character set, all or nothing. EncodeText joins surrogate
 * pairs, tests each character against the set and appends its bytes; the first that does not fit
 * ends the work with a sentence from RefusalOf. The character and its position are returned as
 * well, so a caller encoding part of a longer string can word the refusal with its own position.
 */
#include "app/send/TextEncoding.h"

namespace {

QString SetName(CharacterSet set)
{
    switch (set) {
    case CharacterSet::Latin1:
        return QStringLiteral("Latin-1");
    case CharacterSet::Utf8:
        return QStringLiteral("UTF-8");
    }
    return QString();
}

void AppendUtf8(std::vector<std::uint8_t>& out, char32_t c)
{
    const auto put = [&out](unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC gives E2 82 AC: the top four bits, then two groups of six.
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

} // namespace

QString RefusalOf(char32_t character, qsizetype position, CharacterSet set)
{
    // A control character below 0x20 or half a surrogate pair cannot be shown usefully, so only
    // its code is named.
    const bool printable = character >= 0x20 && !(character >= 0xD800 && character <= 0xDFFF);
    const QString shown = printable ? QStringLiteral("'%1' ").arg(QString::fromUcs4(&character, 1)) : QString();
    const QString code =
        QString::number(static_cast<unsigned>(character), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("The character %1(U+%2) at position %3 cannot be sent in %4; nothing was sent.")
        .arg(shown, code)
        .arg(position)
        .arg(SetName(set));
}

TEncodedText EncodeText(const QString& text, CharacterSet set)
{
    TEncodedText result;
    result.Bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Counts a surrogate pair as one character, although i moves by two.
        ++position;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const bool lone = c >= 0xD800 && c <= 0xDFFF;
        // Latin-1 takes code points up to 0xFF unchanged. UTF-8 takes all but a surrogate without
        // its partner, which has no valid encoding.
        const bool fits = set == CharacterSet::Latin1 ? c <= 0xFF : !lone;
        if (!fits) {
            result.Bytes.clear();
            result.Refusal = RefusalOf(c, position, set);
            result.RefusedCharacter = c;
            result.RefusedAt = position;
            return result;
        }
        if (set == CharacterSet::Latin1)
            result.Bytes.push_back(static_cast<std::uint8_t>(c));
        else
            AppendUtf8(result.Bytes, c);
    }
    return result;
}
