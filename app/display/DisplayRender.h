#pragma once
// The drawing rules of the receive display and the transmit field, in a
// display mode (0 ASCII, 1 HEX, 2 both; any other value draws as HEX). Lines
// are at most 60 characters.
//
// DrawByte is the rule for one byte, drawn into the text lines of a
// LineStore; it touches only the last line (the last row of two lines in
// mode both). It is the reference that the block drawing of DisplayLayout
// follows: the line pictures and the ASCII line breaking below are the same
// rules for whole lines and runs of bytes.
//
// Every drawn byte ends with an empty selection at the caret and asks the
// view to scroll the caret into view (in mode both with the character line
// under it, so the whole newest row shows). ASCII CR and LF move no caret in
// the receive display (LineEndCaret::Stays) and put it at the end of the last
// line in the transmit field (LineEndCaret::ToEnd).
//
// Threads: whoever owns the store. Errors: none, every byte has a picture.
#include "app/display/TextDecoder.h"
#include "platform/display/Cp1252.h"
#include "platform/display/TextCell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class LineStore;

namespace display_render {

constexpr int kLineWidth = 60;
// Bytes in a HEX line or a row of mode both: three columns each.
constexpr int kBytesPerRow = 20;
constexpr int kColumnsPerByte = 3;
constexpr std::uint8_t kModeAscii = 0;
constexpr std::uint8_t kModeHex = 1;
constexpr std::uint8_t kModeBoth = 2;

enum class LineEndCaret { Stays, ToEnd };

// The layout a mode value draws with: kModeAscii, kModeHex or kModeBoth.
std::uint8_t LayoutOf(std::uint8_t mode);

// Draws b; lineEndPending is the display's own line-end pending flag.
void DrawByte(LineStore& lines, std::uint8_t mode, std::uint8_t b, bool& lineEndPending,
              LineEndCaret lineEndCaret);

// The ASCII rule for one byte read through a decoder (text options other
// than Latin-1 with escapes shown), drawn into the store's 8-bit lines: a
// character beyond code page 1252 as '?'. The state holds the decoder, the
// line-end pending flag and the byte positions the hidden-span rule needs,
// and each line's cells as drawn (the characters and styles the store's
// 8-bit lines cannot hold).
struct DecodedDrawing {
    TextDecoder decoder;
    bool lineEndPending = false;
    std::uint64_t position = 0;  // of the next byte
    std::uint64_t lineStart = 0; // of the last line
    std::vector<std::vector<TextCell>> cells;
};
void DrawDecodedByte(LineStore& lines, std::uint8_t b, DecodedDrawing& state, LineEndCaret lineEndCaret);

inline bool IsLineEnd(std::uint8_t b)
{
    return b == 13 || b == 10;
}

// Whether a copy joins an ASCII line to the next without a line end, given
// the byte in front of the next line's first one: the second line end
// starts a line behind itself, the width rule in front of the byte it
// meets, so a line the width broke is followed by a non-line-end byte.
inline bool CopyJoinsLines(std::uint8_t byteBeforeNextLine)
{
    return !IsLineEnd(byteBeforeNextLine);
}

// Whole-line pictures of count bytes (at most kBytesPerRow for the HEX and
// both lines); each writes to `to` and returns the number of characters.
int HexLine(const std::uint8_t* bytes, int count, char* to);       // "41 42 "
int CharacterLine(const std::uint8_t* bytes, int count, char* to); // "A  B  " (mode both)
int AsciiLine(const std::uint8_t* bytes, int count, char* to);     // "AB", CR and LF left out
int AsciiLineLength(const std::uint8_t* bytes, int count);

// ASCII line breaking between one byte and the next.
struct AsciiBreaking {
    bool hasLine = false; // the display is not empty
    int characters = 0;   // on the last line
    bool lineEndPending = false;
    std::uint64_t lineStart = 0; // of the last line
};

// Hidden bytes (escape sequences) make no column; so that a line stays short
// enough to read back quickly, a sequence that ends this far or farther from
// its line's start starts a new line behind it (a break without a line end).
constexpr std::uint64_t kMaxHiddenSpan = 2048;

// Where the caret goes after a run of ASCII bytes in the receive display:
// behind the run's last character, when it has one.
struct LastCharacter {
    std::ptrdiff_t linesAdded = -1; // lines the run had added when drawing it; -1: none
    int column = 0;
};

// The first line end in bytes[from, limit), or limit; bytes up to count may
// be read. Sixteen bytes at a time where the machine can.
inline std::size_t FindLineEnd(const std::uint8_t* bytes, std::size_t from, std::size_t limit, std::size_t count)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(13);
    const __m128i lf = _mm_set1_epi8(10);
    for (; from < limit && from + 16 <= count; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0) {
            const std::size_t found = from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            return found < limit ? found : limit;
        }
    }
#endif
    while (from < limit && !IsLineEnd(bytes[from]))
        ++from;
    return from < limit ? from : limit;
}

// Breaks the ASCII run bytes[0..count) into lines, from the state `breaking`,
// as DrawByte would, byte after byte. `at` is the position of bytes[0] among
// the display's bytes; newLine(position) is called for each line added, with
// the position of the line's first byte. A line spans at most 62 bytes: 60
// characters and two line ends.
template <typename NewLine>
LastCharacter BreakAsciiLines(AsciiBreaking& breaking, const std::uint8_t* bytes, std::size_t count,
                              std::uint64_t at, NewLine&& newLine)
{
    LastCharacter last;
    std::ptrdiff_t added = 0;
    auto addLine = [&](std::uint64_t start) {
        newLine(start);
        ++added;
        breaking.characters = 0;
        breaking.lineStart = start;
    };
    if (count > 0 && !breaking.hasLine) {
        addLine(at);
        breaking.hasLine = true;
        breaking.lineEndPending = false;
    }
    std::size_t i = 0;
    while (i < count) {
        // A full line starts a new one before the next byte, whatever it is.
        if (breaking.characters == kLineWidth)
            addLine(at + i);
        const std::size_t room = static_cast<std::size_t>(kLineWidth - breaking.characters);
        const std::size_t end = FindLineEnd(bytes, i, count - i < room ? count : i + room, count);
        if (end > i) {
            breaking.characters += static_cast<int>(end - i);
            i = end;
            last = {added, breaking.characters};
            continue;
        }
        // bytes[i] is a line end: every second one starts a new line.
        if (breaking.lineEndPending) {
            addLine(at + i + 1);
            breaking.lineEndPending = false;
        } else {
            breaking.lineEndPending = true;
        }
        ++i;
    }
    return last;
}

// The same rules over what a TextDecoder reads: shown characters instead of
// bytes count towards the line width, and a line starts before the first
// byte of the character that meets a full line. Bytes of a sequence still
// under way at the end are read with the next run.
template <typename NewLine>
LastCharacter BreakDecodedLines(AsciiBreaking& breaking, TextDecoder& decoder, const std::uint8_t* bytes,
                                std::size_t count, std::uint64_t at, NewLine&& newLine)
{
    struct Sink {
        AsciiBreaking& breaking;
        NewLine& newLine;
        LastCharacter last;
        std::ptrdiff_t added = 0;

        void AddLine(std::uint64_t start)
        {
            newLine(start);
            ++added;
            breaking.characters = 0;
            breaking.lineStart = start;
        }
        void Plain(std::uint64_t position, const std::uint8_t*, std::size_t n, std::uint8_t)
        {
            while (n > 0) {
                if (breaking.characters == kLineWidth)
                    AddLine(position);
                const std::size_t room = static_cast<std::size_t>(kLineWidth - breaking.characters);
                const std::size_t take = n < room ? n : room;
                breaking.characters += static_cast<int>(take);
                position += take;
                n -= take;
                last = {added, breaking.characters};
            }
        }
        void Character(std::uint64_t position, char32_t, std::uint8_t style)
        {
            Plain(position, nullptr, 1, style);
        }
        void LineEnd(std::uint64_t position)
        {
            if (breaking.characters == kLineWidth)
                AddLine(position);
            if (breaking.lineEndPending) {
                AddLine(position + 1);
                breaking.lineEndPending = false;
            } else {
                breaking.lineEndPending = true;
            }
        }
        void SequenceEnd(std::uint64_t position)
        {
            if (position - breaking.lineStart >= kMaxHiddenSpan)
                AddLine(position);
        }
    } sink{breaking, newLine, {}};
    if (count > 0 && !breaking.hasLine) {
        sink.AddLine(at);
        breaking.hasLine = true;
        breaking.lineEndPending = false;
    }
    decoder.Read(bytes, count, at, sink);
    return sink.last;
}

// The shown characters of one ASCII line read through a decoder: the bytes
// [first, end) of `bytes` (anything with ForEachSpan), from the style the
// line starts in. Every line starts with no sequence under way; a line that
// another follows (`more`) shows what is still under way at its end byte by
// byte, as the reading of all the bytes did. Writes at most kLineWidth
// cells and 8-bit pictures (code page 1252, a character outside it as '?';
// either may be null) and returns their number.
template <typename Bytes>
int DecodedLine(const Bytes& bytes, std::size_t first, std::size_t end, const TextOptions& options,
                std::uint8_t style, bool more, TextCell* cells, char* text)
{
    struct Sink {
        TextCell* cells;
        char* text;
        int length = 0;

        void Put(char32_t c, char picture, std::uint8_t shownStyle)
        {
            if (length >= kLineWidth)
                return;
            if (cells)
                cells[length] = {c, shownStyle};
            if (text)
                text[length] = picture;
            ++length;
        }
        void Plain(std::uint64_t, const std::uint8_t* data, std::size_t n, std::uint8_t shownStyle)
        {
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint8_t b = data[k];
                Put(b >= 32 ? Cp1252ToUnicode(b) : U'.', b >= 32 ? static_cast<char>(b) : '.', shownStyle);
            }
        }
        void Character(std::uint64_t, char32_t c, std::uint8_t shownStyle)
        {
            Put(c, Cp1252FromUnicode(c).value_or('?'), shownStyle);
        }
        void LineEnd(std::uint64_t) {}
        void SequenceEnd(std::uint64_t) {}
    } sink{cells, text};
    TextDecoder decoder(options, style);
    std::size_t at = first;
    bytes.ForEachSpan(first, end, [&](const std::uint8_t* data, std::size_t n) {
        decoder.Read(data, n, at, sink);
        at += n;
    });
    if (more)
        decoder.Flush(sink);
    return sink.length;
}

} // namespace display_render
