#pragma once
// How a channel's ASCII display reads its bytes: the character set and what
// becomes of ANSI escape sequences. Both are program options of the channel
// (kept in the session file's Options section), not session keys; the stored
// bytes never change with them, and the HEX lines ignore them.
//
// Threads: plain values, any thread.
#include <cstdint>

// Latin-1: every byte is one character (code page 1252). UTF-8: a valid
// multi-byte sequence is one character; every byte of an invalid one shows
// as Latin-1, so nothing is hidden.
enum class CharacterSet : std::uint8_t { Latin1, Utf8 };

// Show: ESC is a control code like any other ("."). Colours: CSI and OSC
// sequences are hidden and SGR colours and bold are drawn. Hide: hidden,
// drawn without colour.
enum class AnsiEscapes : std::uint8_t { Show, Colours, Hide };

struct TextOptions {
    CharacterSet characterSet = CharacterSet::Latin1;
    AnsiEscapes escapes = AnsiEscapes::Show;
    friend bool operator==(const TextOptions&, const TextOptions&) = default;
};
