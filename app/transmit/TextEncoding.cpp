/*
 * Turns text into the bytes of one character set, and reads from a first byte how long its UTF-8
 * character is.
 */
#include "app/transmit/TextEncoding.h"

#include "platform/display/Cp1252.h"

#include <QList>

namespace {

constexpr char kSubstitute = 26;

} // namespace

std::string EncodeText(const QString& text, CharacterSet set)
{
    if (set == CharacterSet::Utf8)
        return text.toStdString();
    std::string bytes;
    // Goes by code points, so a surrogate pair gives one SUB, not two.
    for (char32_t c : text.toUcs4())
        bytes.push_back(Cp1252FromUnicode(c).value_or(kSubstitute));
    return bytes;
}

int Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // C0 and C1 could only start overlong forms, so they count as one byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}
