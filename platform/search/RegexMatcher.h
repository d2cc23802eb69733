#pragma once
// RegexMatcher: a PCRE2 regular expression over bytes (no UTF mode: every
// byte is one character, so any byte value can be matched with \xHH),
// compiled with PCRE2's JIT where the machine has it. Empty matches are
// never reported. Ignoring case folds the letters CaseFold knows, through
// character tables of our own.
//
// A match that may run past the end of a piece is reported as NeedMore
// (PCRE2's hard partial matching), so the caller can retry with more bytes.
//
// Threads: one call at a time per matcher. Errors: Compile returns the
// message and the offset PCRE2 gives for a pattern it refuses.
#include "platform/search/LiteralMatcher.h"
#include "platform/search/Matcher.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct RegexError {
    std::string message;
    std::size_t offset = 0; // in the pattern
};

class RegexMatcher final : public Matcher {
public:
    static std::variant<std::unique_ptr<RegexMatcher>, RegexError> Compile(std::string_view pattern,
                                                                           LetterCase letterCase);
    ~RegexMatcher() override;

    std::size_t LookBehind() const override { return lookBehind_; }
    PieceResult Find(const std::uint8_t* subject, std::size_t size, std::size_t from, bool atStart,
                     bool atEnd) override;

private:
    struct Handles;
    explicit RegexMatcher(std::unique_ptr<Handles> handles, std::size_t lookBehind);

    std::unique_ptr<Handles> handles_;
    std::size_t lookBehind_;
};
