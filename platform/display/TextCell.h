#pragma once
// TextCell: one shown character of a display line and its style, as a line
// source makes it (a column of the display holds one cell, whatever the
// character's bytes were).
//
// Style: 0 is the display's own text colour. kStyleColoured with a colour
// index 0..15 (the eight colours and their bright forms, in ANSI order:
// black, red, green, yellow, blue, magenta, cyan, white) draws that colour
// (TextColours); kStyleBold draws bold.
//
// Threads: plain values, any thread.
#include <cstdint>

struct TextCell {
    char32_t character = 0;
    std::uint8_t style = 0;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

constexpr std::uint8_t kStyleColourMask = 0x0F;
constexpr std::uint8_t kStyleColoured = 0x10;
constexpr std::uint8_t kStyleBold = 0x80;

constexpr std::uint8_t ColouredStyle(int index, bool bold)
{
    return static_cast<std::uint8_t>(kStyleColoured | (index & kStyleColourMask) | (bold ? kStyleBold : 0));
}
