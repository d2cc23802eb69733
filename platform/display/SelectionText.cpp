/*
 * Turns a selected range of a LineStore into UTF-8 in two passes over the same lines. The first
 * adds up the exact byte count, the second writes into a buffer of that size. PartOfLine decides
 * for both which characters of a line count and whether a line end follows, so SelectedPartSize
 * and PutSelectedPart must agree byte for byte.
 */
#include "platform/display/SelectionText.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

TextPos Clamped(const LineStore& lines, TextPos pos)
{
    // Needs at least one line: with a count of 0 the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    pos.line = std::clamp(pos.line, 0, lines.Count() - 1);
    pos.column = std::clamp(pos.column, 0, lines.Length(pos.line));
    return pos;
}

// UTF-8 length of a character (a lone surrogate or a value beyond Unicode
// never comes from the sources; it would take three or four bytes).
int Utf8Length(char32_t c)
{
    // These limits must match the branches of PutUtf8, or the buffer would be too small or keep
    // unwritten bytes.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char* PutUtf8(char* at, char32_t c)
{
    // For example, U+20AC takes the three-byte branch and becomes E2 82 AC.
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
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

    // Calls each(line, its shown characters, part) for every selected line.
    const auto forEachPart = [&](auto&& each) {
        // One string serves every line of a pass, so its storage is reused; the view given to each
        // is good only during that call.
        std::u32string line;
        for (int i = from.line; i <= to.line; ++i) {
            line.clear();
            lines.ForEachCell(i, [&](const TextCell& cell) { line.push_back(cell.character); });
            each(line, PartOfLine(i, line.size(), from, to, lines.LineContinues(i)));
        }
    };
    qsizetype size = 0;
    forEachPart([&](std::u32string_view line, const SelectedPart& part) {
        size += static_cast<qsizetype>(SelectedPartSize(line, part));
    });

    // The bytes start uninitialised, which is fine only because the second pass fills all of them.
    QByteArray text(size, Qt::Uninitialized);
    char* at = text.data();
    forEachPart([&](std::u32string_view line, const SelectedPart& part) { at = PutSelectedPart(at, line, part); });
    return text;
}

SelectedPart PartOfLine(int line, std::size_t length, TextPos from, TextPos to, bool continues)
{
    const auto begin = static_cast<std::size_t>(line == from.line ? from.column : 0);
    const std::size_t end = line == to.line ? std::min(static_cast<std::size_t>(to.column), length) : length;
    return {std::min(begin, end), end, line != to.line && !continues};
}

std::size_t SelectedPartSize(std::u32string_view text, const SelectedPart& part)
{
    std::size_t size = part.lineEnd ? 1 : 0;
    for (std::size_t k = part.begin; k < part.end; ++k)
        size += static_cast<std::size_t>(Utf8Length(text[k]));
    return size;
}

char* PutSelectedPart(char* at, std::u32string_view text, const SelectedPart& part)
{
    // The caller provides room for SelectedPartSize bytes; the returned pointer is where the next
    // line's part begins.
    for (std::size_t k = part.begin; k < part.end; ++k)
        at = PutUtf8(at, text[k]);
    if (part.lineEnd)
        *at++ = '\n';
    return at;
}
