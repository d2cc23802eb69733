/*
 * Draws bytes into text lines in two ways. DrawByte and DrawDecodedByte add one byte at a time to
 * the last line or row of a LineStore and then move the caret, while HexLine, CharacterLine and
 * AsciiLine write a whole line's picture into the caller's memory. Both ways share the same digit
 * table and byte picture, and their widths must agree. Between calls the place in the text is read
 * back from the store's line count and last line length, so bytes must be drawn in order; the
 * line-end flag and the decoder's state belong to the caller.
 */
#include "app/display/DisplayRender.h"

#include "platform/display/Cp1252.h"
#include "platform/display/LineStore.h"

#include <string_view>

namespace display_render {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

char Picture(std::uint8_t b)
{
    return b >= 32 ? static_cast<char>(b) : '.';
}

// Bounds a row to 0..20 bytes, so the row pictures never write more than 60 characters.
int Clamped(int count)
{
    return count < 0 ? 0 : count > kBytesPerRow ? kBytesPerRow : count;
}

// The rules of each mode, inline so that DrawByte, which runs for every byte,
// is one call.
inline void Hex(LineStore& lines, std::uint8_t b)
{
    if (lines.Count() == 0)
        lines.Add();
    int last = lines.Count() - 1;
    int length = lines.Length(last);
    if (length >= kLineWidth) {
        lines.Add();
        ++last;
        length = 0;
    }
    const char group[3] = {kHexDigits[b >> 4], kHexDigits[b & 15], ' '};
    // Lengths run 0, 3, ... 57. As 57 + 2 is below 60, the twentieth byte keeps its blank too and
    // the line ends at exactly 60, which is what HexLine returns for 20 bytes.
    const std::size_t n = length + 2 < kLineWidth ? 3 : 2;
    lines.Append(last, std::string_view(group, n));
    // Placing the caret empties the selection.
    lines.CaretToEnd();
    lines.ScrollCaretIntoView();
}

inline void Both(LineStore& lines, std::uint8_t b)
{
    // The two lines of a row grow side by side: each keeps room for a full line.
    while (lines.Count() < 2)
        lines.Add({}, kLineWidth);
    int last = lines.Count() - 1;
    // The hex line's length stands for both lines of the row, since each byte appends the same n
    // characters to both.
    int length = lines.Length(last - 1);
    if (length >= kLineWidth) {
        lines.Add({}, kLineWidth);
        lines.Add({}, kLineWidth);
        last += 2;
        length = 0;
    }
    const bool blank = length + 2 < kLineWidth;
    const char hex[3] = {kHexDigits[b >> 4], kHexDigits[b & 15], ' '};
    const char chars[3] = {Picture(b), ' ', ' '};
    const std::size_t n = blank ? 3 : 2;
    lines.Append(last - 1, std::string_view(hex, n));
    lines.Append(last, std::string_view(chars, n));
    // The caret belongs on the hex line, the last but one, so it is placed by number: behind the
    // group just added.
    lines.SetCaret(last - 1, length + static_cast<int>(n));
    lines.ScrollCaretIntoView(1);
}

inline void Ascii(LineStore& lines, std::uint8_t b, bool& lineEndPending, LineEndCaret lineEndCaret)
{
    if (lines.Count() == 0) {
        lines.Add();
        lineEndPending = false;
    }
    int last = lines.Count() - 1;
    // The width is tested before the byte is looked at, so a line end breaks a full line as well.
    // After 60 characters, CR opens an empty line and sets the flag, and LF then adds another.
    if (lines.Length(last) >= kLineWidth) {
        lines.Add();
        ++last;
    }
    if (IsLineEnd(b)) {
        // A printable byte does not clear the flag, so the two line ends need not be neighbours:
        // A, CR, B, LF gives the line "AB" and then a new one.
        if (lineEndPending) {
            lines.Add();
            lineEndPending = false;
        } else {
            lineEndPending = true;
        }
        if (lineEndCaret == LineEndCaret::ToEnd)
            lines.CaretToEnd();
        else
            lines.CollapseSelection();
        lines.ScrollCaretIntoView();
        return;
    }
    const char c = Picture(b);
    lines.Append(last, std::string_view(&c, 1));
    lines.CaretToEnd();
    lines.ScrollCaretIntoView();
}

// What one byte read through the decoder draws: characters as the Ascii rule
// draws a printable byte, line ends as it draws CR and LF.
struct DecodedSink {
    LineStore& lines;
    DecodedDrawing& state;
    bool drewCharacter = false;

    // Store lines and cell rows must grow together, because Put writes to the last of each.
    void AddLine(std::uint64_t start)
    {
        lines.Add();
        state.cells.emplace_back();
        state.lineStart = start;
    }
    void Put(std::uint64_t position, char picture, char32_t c, std::uint8_t style)
    {
        if (lines.Length(lines.Count() - 1) >= kLineWidth)
            AddLine(position);
        lines.Append(lines.Count() - 1, std::string_view(&picture, 1));
        state.cells.back().push_back({c, style});
        drewCharacter = true;
    }
    void Plain(std::uint64_t position, const std::uint8_t* bytes, std::size_t n, std::uint8_t style)
    {
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint8_t b = bytes[k];
            Put(position + k, Picture(b), b >= 32 ? Cp1252ToUnicode(b) : U'.', style);
        }
    }
    void Character(std::uint64_t position, char32_t c, std::uint8_t style)
    {
        Put(position, Cp1252FromUnicode(c).value_or('?'), c, style);
    }
    void LineEnd(std::uint64_t position)
    {
        if (lines.Length(lines.Count() - 1) >= kLineWidth)
            AddLine(position);
        if (state.lineEndPending) {
            // The new line starts behind this line end, whereas a width break starts at the byte
            // that met the full line.
            AddLine(position + 1);
            state.lineEndPending = false;
        } else {
            state.lineEndPending = true;
        }
    }
    void SequenceEnd(std::uint64_t position)
    {
        // With a line start of 100, a sequence end at 2147 stays on the line and one at 2148
        // breaks it.
        if (position - state.lineStart >= kMaxHiddenSpan)
            AddLine(position);
    }
};

} // namespace

void DrawDecodedByte(LineStore& lines, std::uint8_t b, DecodedDrawing& state, LineEndCaret lineEndCaret)
{
    if (lines.Count() == 0) {
        lines.Add();
        // An empty store drops the old cells and flag, but the decoder and the byte position carry
        // on, so the new line starts at the current position.
        state.cells.assign(1, {});
        state.lineEndPending = false;
        state.lineStart = state.position;
    }
    DecodedSink sink{lines, state};
    state.decoder.Read(&b, 1, state.position, sink);
    ++state.position;
    // A byte that completes no character, such as one inside a hidden sequence, is treated like a
    // line end here: the caret moves only under ToEnd.
    if (sink.drewCharacter || lineEndCaret == LineEndCaret::ToEnd)
        lines.CaretToEnd();
    else
        lines.CollapseSelection();
    lines.ScrollCaretIntoView();
}

std::uint8_t LayoutOf(std::uint8_t mode)
{
    // Must agree with the switch in DrawByte, where an unknown mode such as 7 also draws as HEX.
    return mode == kModeAscii || mode == kModeBoth ? mode : kModeHex;
}

void DrawByte(LineStore& lines, std::uint8_t mode, std::uint8_t b, bool& lineEndPending, LineEndCaret lineEndCaret)
{
    switch (mode) {
    case kModeAscii:
        Ascii(lines, b, lineEndPending, lineEndCaret);
        return;
    case kModeBoth:
        Both(lines, b);
        return;
    default:
        Hex(lines, b);
        return;
    }
}

int HexLine(const std::uint8_t* bytes, int count, char* to)
{
    count = Clamped(count);
    for (int i = 0; i < count; ++i) {
        *to++ = kHexDigits[bytes[i] >> 4];
        *to++ = kHexDigits[bytes[i] & 15];
        *to++ = ' ';
    }
    return count * kColumnsPerByte;
}

// Each character takes three columns, so it stands under the first digit of its byte in HexLine's
// picture.
int CharacterLine(const std::uint8_t* bytes, int count, char* to)
{
    count = Clamped(count);
    for (int i = 0; i < count; ++i) {
        *to++ = Picture(bytes[i]);
        *to++ = ' ';
        *to++ = ' ';
    }
    return count * kColumnsPerByte;
}

int AsciiLine(const std::uint8_t* bytes, int count, char* to)
{
    int length = 0;
    for (int i = 0; i < count && length < kLineWidth; ++i) {
        if (!IsLineEnd(bytes[i]))
            to[length++] = Picture(bytes[i]);
    }
    return length;
}

// Must count just as AsciiLine writes, with the same stop at 60: the bytes A, CR, LF give 1.
int AsciiLineLength(const std::uint8_t* bytes, int count)
{
    int length = 0;
    for (int i = 0; i < count && length < kLineWidth; ++i)
        length += IsLineEnd(bytes[i]) ? 0 : 1;
    return length;
}

} // namespace display_render
