#pragma once
// FindPattern: what the user asks to find, made into a Matcher.
//   Text:  the characters as bytes of the display's character set,
//          optionally ignoring letter case (CaseFold);
//   Hex:   byte values as pairs of hex digits, blanks between pairs
//          optional ("0D 0A 1B", "0d0a1b");
//   Regex: a PCRE2 pattern over bytes (see RegexMatcher).
// The text arrives already encoded (the caller knows the character set).
//
// Threads: any. Errors: a pattern that cannot be used gives a message for
// the user instead of a matcher (empty text, an odd or invalid hex digit, a
// regex PCRE2 refuses, with where).
#include "platform/search/LiteralMatcher.h"
#include "platform/search/Matcher.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

enum class FindKind { Text, Hex, Regex };

struct FindPattern {
    FindKind kind = FindKind::Text;
    std::string text; // encoded bytes of what was typed
    LetterCase letterCase = LetterCase::Exact;
};

// The bytes of a hex pattern; or, when it holds none or something that is
// not a pair of hex digits, false and the message saying what is wrong.
struct HexBytes {
    std::string bytes;
    std::string error; // empty when the bytes are good
};
HexBytes ParseHexBytes(std::string_view text);

// A matcher for the pattern, or the message why there is none.
std::variant<std::unique_ptr<Matcher>, std::string> CompileFindPattern(const FindPattern& pattern);
