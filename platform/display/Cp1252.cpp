/*
 * Converts between code page 1252 bytes and UTF-16 with one 32-entry table for 0x80..0x9F; other
 * bytes equal their code points. The two decoders share Decode and differ only in its flag. Both
 * ways of encoding go through UnicodeToCp1252, which searches the same table from character to
 * byte.
 */
#include "platform/display/Cp1252.h"

namespace {

constexpr char16_t kUnassigned = u'\uFFFD';

// 0x80..0x9F.
constexpr char16_t kHighControls[32] = {
    u'\u20AC', kUnassigned, u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', kUnassigned, u'\u017D', kUnassigned,
    kUnassigned, u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', kUnassigned, u'\u017E', u'\u0178',
};

QString Decode(std::string_view bytes, bool forDisplay)
{
    // One byte gives exactly one UTF-16 unit, so the length is known up front and the loop fills
    // the whole uninitialized string.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        char16_t c = Cp1252ToUnicode(byte);
        if (forDisplay && (byte < 32 || byte == 127))
            c = kUnassigned;
        data[i] = QChar(c);
    }
    return out;
}

} // namespace

char16_t Cp1252ToUnicode(std::uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return static_cast<char16_t>(byte);
}

std::optional<char> Cp1252FromUnicode(char32_t c)
{
    std::uint8_t byte = 0;
    // The range check has to precede the cast: 0x10041 would otherwise be cut to 0x0041 and come
    // back as 'A'.
    if (c > 0xFFFF || !UnicodeToCp1252(static_cast<char16_t>(c), byte))
        return std::nullopt;
    return static_cast<char>(byte);
}

QString DecodeCp1252(std::string_view bytes)
{
    return Decode(bytes, false);
}

QString DecodeCp1252ForDisplay(std::string_view bytes)
{
    return Decode(bytes, true);
}

void AppendForDisplay(QString& text, char32_t c)
{
    // This takes a character, not a byte: 0x80 is a C1 control here, while the euro sign arrives
    // as 0x20AC and is appended unchanged.
    if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) {
        text.append(QChar(kUnassigned));
    } else if (c < 0x10000) {
        text.append(QChar(static_cast<char16_t>(c)));
    } else {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    }
}

bool UnicodeToCp1252(char16_t c, std::uint8_t& byte)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<std::uint8_t>(c);
        return true;
    }
    // The table's unassigned slots hold U+FFFD, so without this test the search would match at k =
    // 1 and return 0x81.
    if (c == kUnassigned)
        return false;
    for (int k = 0; k < 32; ++k) {
        if (kHighControls[k] == c) {
            byte = static_cast<std::uint8_t>(0x80 + k);
            return true;
        }
    }
    return false;
}

bool EncodeCp1252(const QString& text, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        std::uint8_t byte = 0;
        if (!UnicodeToCp1252(c.unicode(), byte))
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}
