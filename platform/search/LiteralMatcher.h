#pragma once
// LiteralMatcher: a fixed byte sequence (typed text or hex bytes), matched
// exactly or with letter case folded (CaseFold). It scans 16 positions at a
// time for its first and last byte (in either case) and compares only
// there, so it runs at about the speed memory is read.
//
// Threads: any, one call at a time. Errors: none; the sequence is not empty.
#include "platform/search/Matcher.h"

#include <string>

enum class LetterCase { Exact, Ignore };

class LiteralMatcher final : public Matcher {
public:
    // bytes must not be empty.
    LiteralMatcher(std::string bytes, LetterCase letterCase);

    std::size_t LookBehind() const override { return 0; }
    PieceResult Find(const std::uint8_t* subject, std::size_t size, std::size_t from, bool atStart,
                     bool atEnd) override;

private:
    bool MatchesAt(const std::uint8_t* at) const;
    std::size_t Scan(const std::uint8_t* subject, std::size_t from, std::size_t last) const;

    std::string needle_; // case folded when folding
    bool fold_;
    std::uint8_t first_[2];
    std::uint8_t final_[2];
};
