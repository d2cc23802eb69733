#pragma once
// Code page 1252 (the Western Windows 8-bit character set) to Unicode.
// 0x00..0x7F are ASCII, 0xA0..0xFF Latin-1, 0x80..0x9F the code page's own
// characters; its five unassigned codes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// U+FFFD. Pure functions, any thread.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

char16_t Cp1252ToUnicode(std::uint8_t byte);
// The code page's byte for a Unicode character; none for one outside it.
std::optional<char> Cp1252FromUnicode(char32_t c);

// The code page's byte of a character; false for a character it does not
// have (the five unassigned codes have no character either).
bool UnicodeToCp1252(char16_t c, std::uint8_t& byte);
// The bytes of a text; false (and `bytes` up to the first such character)
// when it holds a character the code page does not have.
bool EncodeCp1252(const QString& text, std::string& bytes);

// Text for the clipboard: every byte through the table.
QString DecodeCp1252(std::string_view bytes);

// Text for painting: like DecodeCp1252, but control codes (below 32 and 127)
// become U+FFFD so that every byte takes a visible cell.
QString DecodeCp1252ForDisplay(std::string_view bytes);
// Appends a shown character as a display paints it: a control code (C0, DEL,
// C1) as U+FFFD, so that it takes a visible cell.
void AppendForDisplay(QString& text, char32_t c);
