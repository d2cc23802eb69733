#pragma once
// The drawing rules of the receive display and the transmit field: one byte
// at a time into a LineStore, in a display mode (0 ASCII, 1 HEX, 2 both; any
// other value draws as HEX). Lines are at most 60 characters. Only the last
// line (the last row of two lines in mode both) is touched.
//
// Every call ends with an empty selection at the caret and asks the view to
// scroll the caret into view. ASCII CR and LF move no caret in the receive
// display (LineEndCaret::Stays) and put it at the end of the last line in the
// transmit field (LineEndCaret::ToEnd).
//
// Threads: whoever owns the store. Errors: none, every byte has a picture.
#include <cstdint>

class LineStore;

namespace display_render {

constexpr int kLineWidth = 60;
constexpr std::uint8_t kModeAscii = 0;
constexpr std::uint8_t kModeHex = 1;
constexpr std::uint8_t kModeBoth = 2;

enum class LineEndCaret { Stays, ToEnd };

// Draws b; lineEndPending is the display's own line-end pending flag.
void DrawByte(LineStore& lines, std::uint8_t mode, std::uint8_t b, bool& lineEndPending,
              LineEndCaret lineEndCaret);

} // namespace display_render
