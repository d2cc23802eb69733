#pragma once
// Letter case of the 8-bit characters the displays show (code page 1252):
// A-Z and a-z, the Latin-1 letters À-Þ and à-þ (but × and ÷, which have no
// case), and the code page's Š/š, Œ/œ, Ž/ž and Ÿ/ÿ. ß and µ have no other
// case in this set. Pure functions, any thread.
#include <cstdint>

// The lower-case form of a byte (itself when it has no case).
std::uint8_t FoldCase(std::uint8_t byte);
// The byte of the other case (itself when it has none).
std::uint8_t OtherCase(std::uint8_t byte);
