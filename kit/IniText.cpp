/*
 * Converts INI names and values between QString and raw file bytes. Encoding checks the whole text
 * before converting it, whereas decoding has no way to report failure and works with what the
 * bytes give.
 */
#include "kit/IniText.h"

#include <cstdint>

namespace {

// The bytes of a UTF-8 sequence that bytes ends in without completing it.
std::size_t IncompleteTail(std::string_view bytes)
{
    std::size_t continuation = 0;
    while (continuation < bytes.size() && continuation < 3 &&
           (static_cast<std::uint8_t>(bytes[bytes.size() - 1 - continuation]) & 0xC0) == 0x80)
        ++continuation;
    if (continuation == bytes.size())
        return 0;
    const auto lead = static_cast<std::uint8_t>(bytes[bytes.size() - 1 - continuation]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // For E2 82 there is one continuation byte and a lead that wants three in total, so 2 is
    // returned; with AC added the sequence is complete and the result is 0.
    return length > continuation + 1 ? continuation + 1 : 0;
}

} // namespace

std::optional<std::string> EncodeIniText(const QString& text, ProfileEncoding encoding)
{
    if (encoding == ProfileEncoding::Utf8) {
        // toUtf8 would put a substitute in place of a lone surrogate, silently changing the stored
        // text.
        if (!QStringView(text).isValidUtf16())
            return std::nullopt;
        return text.toUtf8().toStdString();
    }
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1().toStdString();
}

QString DecodeIniText(std::string_view bytes, ProfileEncoding encoding)
{
    if (encoding == ProfileEncoding::Utf8) {
        bytes.remove_suffix(IncompleteTail(bytes));
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
