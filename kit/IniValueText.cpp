/*
 * Turns Booleans, 32-bit integers and reals into INI value text and back, independent of the
 * locale. The numeric parsers check the syntax character by character, return false on bad or
 * out-of-range input and write through the pointer only on success, so a caller's default survives
 * a failure. Reading a real as an integer goes through the real parser, so it accepts the same
 * spellings.
 */
#include "kit/IniValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr char kDecimalSeparator = '.';

// Numbers are ASCII; any other character fails their syntax.
std::string NumberText(const QString& text)
{
    return text.toLatin1().toStdString();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString FormatIniBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool ParseIniBool(const QString& text)
{
    // There is no error result and no trimming: whatever is not one of the three accepted words,
    // including " 1" with a blank, reads as false.
    if (text == QLatin1String("1"))
        return true;
    // Only a to z are folded, so no other letter can turn into "TRUE" or "YES".
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper == QLatin1String("TRUE") || upper == QLatin1String("YES");
}

QString FormatIniInt(qint32 value)
{
    return QString::number(value);
}

bool ParseIniRealAsInt(const QString& text, qint32* value)
{
    long double real = 0;
    if (!ParseIniReal(text, &real))
        return false;
    // Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2. The range is tested before
    // the cast because converting an out-of-range real to an integer is undefined.
    const long double truncated = std::trunc(real);
    if (truncated < std::numeric_limits<qint32>::min() || truncated > std::numeric_limits<qint32>::max())
        return false;
    *value = static_cast<qint32>(truncated);
    return true;
}

QString FormatIniReal(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero also compares equal to 0, so "-0" is never written.
    if (value == 0)
        return QStringLiteral("0");
    // One digit before the point and 14 after it, plus sign and exponent, stay far below 64
    // characters, so the conversion cannot run out of room.
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string scientific(buffer, written.ptr);
    // scientific is "[-]d.ddddddddddddddE[+-]x" with 15 digits.
    const bool negative = scientific.front() == '-';
    const std::size_t mark = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < mark; ++i) {
        if (IsDigit(scientific[i]))
            digits.push_back(scientific[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The added 1 moves the point in front of the first digit: 125 is 1.25e+02, which becomes
    // digits "125" with exponent 3.
    const int exponent = std::atoi(scientific.c_str() + mark + 1) + 1; // value = 0.d1d2... x 10^exponent
    std::string text = negative ? "-" : "";
    // Plain notation covers 0.0001 up to 15 whole digits. 0.000125 has exponent -3 and becomes
    // "0." + "000" + "125", while 0.0000125 has -4 and is written as 1.25E-5.
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += "0";
            text += kDecimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        } else if (digits.size() <= static_cast<std::size_t>(exponent)) {
            // All digits are whole ones; zeros fill up to the point, so 1200 is "12" with exponent
            // 4 plus "00".
            text += digits;
            text.append(static_cast<std::size_t>(exponent) - digits.size(), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(exponent));
            text += kDecimalSeparator;
            text += digits.substr(static_cast<std::size_t>(exponent));
        }
        return QString::fromLatin1(text);
    }
    text += digits.front();
    if (digits.size() > 1) {
        text += kDecimalSeparator;
        text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(exponent - 1);
    return QString::fromLatin1(text);
}

bool ParseIniReal(const QString& text, long double* value)
{
    // The text is rebuilt in a plain form for from_chars, which accepts neither leading blanks nor
    // a leading plus: " +.5E3 " becomes "0.5e3".
    const std::string s = NumberText(text);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            number += '-';
        ++i;
    }
    std::string whole, fraction;
    while (i < s.size() && IsDigit(s[i]))
        whole += s[i++];
    if (i < s.size() && s[i] == kDecimalSeparator) {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            fraction += s[i++];
    }
    // One side of the point may be missing, as in "5." or ".5", but not both; this also turns away
    // an empty text and a lone sign.
    if (whole.empty() && fraction.empty())
        return false;
    number += whole.empty() ? "0" : whole;
    number += '.';
    number += fraction.empty() ? "0" : fraction;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        std::string exponent = "e";
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            exponent += s[i++];
        const std::size_t firstDigit = i;
        while (i < s.size() && IsDigit(s[i]))
            exponent += s[i++];
        // An exponent mark needs at least one digit after it, so "1E" and "1E+" fail.
        if (i == firstDigit)
            return false;
        number += exponent;
    }
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i != s.size())
        return false;
    long double parsed = 0;
    const std::from_chars_result result =
        std::from_chars(number.data(), number.data() + number.size(), parsed, std::chars_format::general);
    // A number too large for long double ends here with an error code, leaving *value untouched.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return false;
    *value = parsed;
    return true;
}

bool ParseIniInt(const QString& text, qint32* value)
{
    const std::string s = NumberText(text);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    // Only leading blanks are skipped; a trailing one reaches the digit loops and fails, unlike in
    // ParseIniReal.
    const std::string_view rest = std::string_view(s).substr(i);
    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        prefix = 1;
    // A sign cannot precede a hex prefix: "-$1F" takes the decimal path and fails at "$".
    if (prefix > 0) {
        const std::string_view hex = rest.substr(prefix);
        if (hex.empty())
            return false;
        std::uint64_t bits = 0;
        for (const char c : hex) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return false;
            bits = bits * 16 + static_cast<std::uint64_t>(digit);
            // Testing after every digit keeps the 64-bit sum from overflowing, however long the
            // text is. All 32 bits may be used, and the cast reads them as two's complement:
            // "$FFFFFFFF" gives -1.
            if (bits > std::numeric_limits<std::uint32_t>::max())
                return false;
        }
        *value = static_cast<qint32>(static_cast<std::uint32_t>(bits));
        return true;
    }
    std::string_view decimal = rest;
    bool negative = false;
    if (!decimal.empty() && (decimal.front() == '+' || decimal.front() == '-')) {
        negative = decimal.front() == '-';
        decimal.remove_prefix(1);
    }
    if (decimal.empty())
        return false;
    std::int64_t magnitude = 0;
    for (const char c : decimal) {
        if (!IsDigit(c))
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // The limit is 2147483648, one above the largest qint32, because -2147483648 needs that
        // magnitude; the check after the loop rejects it when the sign is positive.
        if (magnitude > std::int64_t{1} << 31)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<qint32>::max())
        return false;
    *value = static_cast<qint32>(signedValue);
    return true;
}
