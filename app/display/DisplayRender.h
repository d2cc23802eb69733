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
#include <cstddef>
#include <cstdint>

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
};

// Where the caret goes after a run of ASCII bytes in the receive display:
// behind the run's last character, when it has one.
struct LastCharacter {
    std::ptrdiff_t linesAdded = -1; // lines the run had added when drawing it; -1: none
    int column = 0;
};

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
    };
    if (count > 0 && !breaking.hasLine) {
        addLine(at);
        breaking.hasLine = true;
        breaking.lineEndPending = false;
    }
    std::size_t i = 0;
    while (i < count) {
        std::size_t end = i;
        while (end < count && !IsLineEnd(bytes[end]))
            ++end;
        // Characters: a full line starts a new one before the next byte.
        while (i < end) {
            if (breaking.characters == kLineWidth)
                addLine(at + i);
            const std::size_t room = static_cast<std::size_t>(kLineWidth - breaking.characters);
            const std::size_t take = end - i < room ? end - i : room;
            breaking.characters += static_cast<int>(take);
            i += take;
            last = {added, breaking.characters};
        }
        if (i == count)
            break;
        // A line end: the full line rule comes first, then every second
        // line end starts a new line.
        if (breaking.characters == kLineWidth)
            addLine(at + i);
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

} // namespace display_render
