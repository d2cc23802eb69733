#pragma once
// Matcher: a compiled find pattern (LiteralMatcher, RegexMatcher) that looks
// for its first match in one contiguous piece of the stored bytes. The
// piece-by-piece walk over a ByteSnapshot is SnapshotSearch's.
//
// Threads: one thread at a time per matcher (a regex keeps its match data).
// Errors: none; a pattern that cannot be compiled never becomes a matcher.
#include <cstddef>
#include <cstdint>

struct ByteMatch {
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last byte; never equal to begin
    friend bool operator==(const ByteMatch&, const ByteMatch&) = default;
};

struct PieceResult {
    enum class Kind {
        Found,    // match holds the first match starting at or after `from`
        None,     // no match starts in [from, size)
        NeedMore, // none before match.begin; one starting there may need the bytes after the piece
    };
    Kind kind = Kind::None;
    ByteMatch match;
};

class Matcher {
public:
    virtual ~Matcher() = default;

    // How many bytes before a search start the pattern may look at.
    virtual std::size_t LookBehind() const = 0;

    // Finds the first match that starts at or after `from` in
    // subject[0, size). atStart: subject[0] is the first stored byte;
    // atEnd: no stored byte follows subject[size - 1].
    virtual PieceResult Find(const std::uint8_t* subject, std::size_t size, std::size_t from, bool atStart,
                             bool atEnd) = 0;
};
