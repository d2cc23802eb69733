#include "platform/display/SelectionText.h"

#include "platform/display/Cp1252.h"

#include <algorithm>
#include <utility>

namespace {

TextPos Clamped(const LineStore& lines, TextPos pos)
{
    pos.line = std::clamp(pos.line, 0, lines.Count() - 1);
    pos.column = std::clamp(pos.column, 0, lines.Length(pos.line));
    return pos;
}

// UTF-8 length of a code page 1252 byte (every one maps into the BMP).
int Utf8Length(std::uint8_t byte)
{
    if (byte < 0x80)
        return 1;
    return Cp1252ToUnicode(byte) < 0x800 ? 2 : 3;
}

char* PutUtf8(char* at, std::uint8_t byte)
{
    const char16_t c = Cp1252ToUnicode(byte);
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

} // namespace

QByteArray SelectionUtf8(const LineStore& lines, TextPos from, TextPos to)
{
    if (lines.Count() == 0)
        return {};
    from = Clamped(lines, from);
    to = Clamped(lines, to);
    if (to < from)
        std::swap(from, to);
    if (from == to)
        return {};

    // Calls each with the selected part of every line, first to last, and
    // whether a line end follows it.
    const auto forEachPart = [&](auto&& each) {
        for (int i = from.line; i <= to.line; ++i) {
            const auto line = lines.Line(i);
            const auto begin = static_cast<std::size_t>(i == from.line ? from.column : 0);
            const std::size_t end =
                i == to.line ? std::min(static_cast<std::size_t>(to.column), line.size()) : line.size();
            each(line, std::min(begin, end), end, i != to.line && !lines.LineContinues(i));
        }
    };
    qsizetype size = 0;
    forEachPart([&](const auto& line, std::size_t begin, std::size_t end, bool lineEnd) {
        size += static_cast<qsizetype>(SelectedPartSize(line, {begin, end, lineEnd}));
    });

    QByteArray text(size, Qt::Uninitialized);
    char* at = text.data();
    forEachPart([&](const auto& line, std::size_t begin, std::size_t end, bool lineEnd) {
        at = PutSelectedPart(at, line, {begin, end, lineEnd});
    });
    return text;
}

SelectedPart PartOfLine(int line, std::size_t length, TextPos from, TextPos to, bool continues)
{
    const auto begin = static_cast<std::size_t>(line == from.line ? from.column : 0);
    const std::size_t end = line == to.line ? std::min(static_cast<std::size_t>(to.column), length) : length;
    return {std::min(begin, end), end, line != to.line && !continues};
}

std::size_t SelectedPartSize(std::string_view text, const SelectedPart& part)
{
    std::size_t size = part.lineEnd ? 1 : 0;
    for (std::size_t k = part.begin; k < part.end; ++k)
        size += static_cast<std::size_t>(Utf8Length(static_cast<std::uint8_t>(text[k])));
    return size;
}

char* PutSelectedPart(char* at, std::string_view text, const SelectedPart& part)
{
    for (std::size_t k = part.begin; k < part.end; ++k)
        at = PutUtf8(at, static_cast<std::uint8_t>(text[k]));
    if (part.lineEnd)
        *at++ = '\n';
    return at;
}
