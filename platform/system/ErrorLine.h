#pragma once
// The program's lines on standard error. Each begins with one prefix,
// "zandrel: ", and goes out whole in one write, so that the lines of two
// threads do not interleave. Messages are built without the prefix; this is
// the one place that adds it.
//
// Threads: any. Errors: a line that cannot be written is lost; there is
// nowhere left to report it.
#include <string_view>

inline constexpr std::string_view kErrorLinePrefix = "zandrel: ";

// Writes kErrorLinePrefix, text and a newline to stderr.
void PrintErrorLine(std::string_view text);
