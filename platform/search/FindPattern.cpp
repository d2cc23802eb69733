/*
 * Turns what the user typed into a matcher, or into a message when it cannot be used. Hex input is
 * parsed to bytes first and then searched by the same literal matcher as text, while a regular
 * expression goes to RegexMatcher. Character positions in the messages count from 1.
 */
#include "platform/search/FindPattern.h"

#include "platform/search/RegexMatcher.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

HexBytes ParseHexBytes(std::string_view text)
{
    HexBytes result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        // A digit at the very end gets -1 as its partner, so text[i + 1] is not read past the end.
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            // Blames the first character that breaks the pair: "0G" has high 0 and low -1, so bad
            // is 1 and the message names 'G' at character 2. "0 D" also fails at character 2, as a
            // blank may separate pairs but not split one.
            const std::size_t bad = high < 0 ? i : i + 1;
            const std::string where = " at character " + std::to_string(bad + 1);
            if (bad >= text.size() || IsBlank(text[bad]))
                result.error = "invalid hex: a byte needs two digits" + where;
            else
                result.error = "invalid hex: '" + std::string(1, text[bad]) + "' is not a hex digit" + where;
            // Pairs read before the error are dropped, so a result with an error holds no bytes.
            result.bytes.clear();
            return result;
        }
        result.bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (result.bytes.empty())
        result.error = "invalid hex: no bytes given";
    return result;
}

std::variant<std::unique_ptr<Matcher>, std::string> CompileFindPattern(const FindPattern& pattern)
{
    using Result = std::variant<std::unique_ptr<Matcher>, std::string>;
    switch (pattern.kind) {
    case FindKind::Text:
        if (pattern.text.empty())
            return Result(std::in_place_index<1>, "nothing to find");
        return std::make_unique<LiteralMatcher>(pattern.text, pattern.letterCase);
    case FindKind::Hex: {
        HexBytes hex = ParseHexBytes(pattern.text);
        if (!hex.error.empty())
            return Result(std::in_place_index<1>, hex.error);
        // Exact, because the digits name byte values: ignoring case would let 41 find 61 too.
        return std::make_unique<LiteralMatcher>(std::move(hex.bytes), LetterCase::Exact);
    }
    case FindKind::Regex: {
        if (pattern.text.empty())
            return Result(std::in_place_index<1>, "nothing to find");
        auto compiled = RegexMatcher::Compile(pattern.text, pattern.letterCase);
        if (auto* error = std::get_if<RegexError>(&compiled))
            return Result(std::in_place_index<1>, "invalid regular expression at character "
                                                      + std::to_string(error->offset + 1) + ": " + error->message);
        return std::unique_ptr<Matcher>(std::move(std::get<0>(compiled)));
    }
    }
    return Result(std::in_place_index<1>, "unknown kind of pattern");
}
