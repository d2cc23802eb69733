/*
 * Draws one byte at the end of a LineStore as hex, as a character, or as a hex row above a
 * character row. DrawByte picks the drawer by mode; the drawer finds or adds a line with room,
 * appends, and ends in Finish. Besides the store, only the caller's lineEndPending carries over
 * between bytes, and ASCII drawing alone uses it.
 */
#include "app/DisplayRender.h"

#include "platform/display/LineStore.h"

#include <string_view>

namespace display_render {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;

char Picture(std::uint8_t b)
{
    return b >= 32 ? static_cast<char>(b) : '.';
}

void Finish(LineStore& lines)
{
    // The caret must be placed before this, since the view scrolls to where it stands.
    lines.CollapseSelection();
    lines.ScrollCaretIntoView();
}

} // namespace

void DrawHex(LineStore& lines, std::uint8_t b)
{
    if (lines.Count() == 0)
        lines.Add();
    int last = lines.Count() - 1;
    int length = static_cast<int>(lines.Line(last).size());
    if (length >= kLineWidth) {
        lines.Add();
        ++last;
        length = 0;
    }
    const char group[3] = {kHexDigits[b >> 4], kHexDigits[b & 15], ' '};
    // On a line begun empty the twentieth group starts at 57: 57 + 2 = 59 < 60 keeps its blank and
    // fills the line to 60.
    const int n = length + 2 < kLineWidth ? 3 : 2;
    lines.Append(last, std::string_view(group, static_cast<std::size_t>(n)));
    lines.SetCaret(last, length + n);
    Finish(lines);
}

void DrawBoth(LineStore& lines, std::uint8_t b)
{
    while (lines.Count() < 2)
        lines.Add();
    int last = lines.Count() - 1;
    // The hex row's length decides for both rows; equal appends keep each character under its
    // digits.
    int length = static_cast<int>(lines.Line(last - 1).size());
    if (length >= kLineWidth) {
        lines.Add();
        lines.Add();
        last += 2;
        length = 0;
    }
    const bool blank = length + 2 < kLineWidth;
    const char hex[3] = {kHexDigits[b >> 4], kHexDigits[b & 15], ' '};
    const char chars[3] = {Picture(b), ' ', ' '};
    const std::size_t n = blank ? 3 : 2;
    lines.Append(last - 1, std::string_view(hex, n));
    lines.Append(last, std::string_view(chars, n));
    lines.SetCaret(last - 1, length + static_cast<int>(n));
    Finish(lines);
}

void DrawAscii(LineStore& lines, std::uint8_t b, bool& lineEndPending, LineEndCaret lineEndCaret)
{
    if (lines.Count() == 0) {
        // A line end left pending before the store was emptied must not count here.
        lines.Add();
        lineEndPending = false;
    }
    int last = lines.Count() - 1;
    if (static_cast<int>(lines.Line(last).size()) >= kLineWidth) {
        lines.Add();
        ++last;
    }
    if (b == kCR || b == kLF) {
        // The second of two line ends opens the line, so CR LF gives one. Characters between leave
        // the flag set: A CR B LF C shows AB, then C.
        if (lineEndPending) {
            lines.Add();
            lineEndPending = false;
        } else {
            lineEndPending = true;
        }
        if (lineEndCaret == LineEndCaret::ToEnd)
            lines.CaretToEnd();
        Finish(lines);
        return;
    }
    const char c = Picture(b);
    lines.Append(last, std::string_view(&c, 1));
    lines.CaretToEnd();
    Finish(lines);
}

void DrawByte(LineStore& lines, std::uint8_t mode, std::uint8_t b, bool& lineEndPending,
              LineEndCaret lineEndCaret)
{
    switch (mode) {
    case kModeAscii:
        DrawAscii(lines, b, lineEndPending, lineEndCaret);
        return;
    case kModeBoth:
        DrawBoth(lines, b);
        return;
    default:
        DrawHex(lines, b);
        return;
    }
}

} // namespace display_render
