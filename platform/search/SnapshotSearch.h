#pragma once
// Finding a Matcher's matches in a ByteSnapshot, across its pieces: a match
// that runs over the edge of a piece (a block of the stored bytes) is found
// as if the bytes were one string. Pieces are searched in place; only a
// little around their edges is copied.
//
// Forward: the first match starting at or after `from`. Backward: the last
// match starting before `before`, among those a forward search from a
// little earlier finds (non-overlapping). Count: the non-overlapping
// matches from the start, as successive forward searches find them.
//
// Every call returns early, with nothing found, once `stop` reads true (it
// is read between pieces); progress, when set, hears how far the search has
// come (bytes scanned) after each piece.
//
// A regex match longer than kMaxMatchBytes is cut at that length.
//
// Threads: any thread, for a snapshot and matcher it alone uses now.
// Errors: none.
#include "platform/display/ByteSnapshot.h"
#include "platform/search/Matcher.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

struct SearchControl {
    const std::atomic<bool>* stop = nullptr;
    std::function<void(std::size_t scanned)> progress;

    bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

constexpr std::size_t kMaxMatchBytes = std::size_t{16} << 20;

std::optional<ByteMatch> FindForward(const ByteSnapshot& bytes, Matcher& matcher, std::size_t from,
                                     const SearchControl& control = {});
std::optional<ByteMatch> FindBackward(const ByteSnapshot& bytes, Matcher& matcher, std::size_t before,
                                      const SearchControl& control = {});
std::size_t CountMatches(const ByteSnapshot& bytes, Matcher& matcher, const SearchControl& control = {});

// Calls onMatch(ByteMatch) for each non-overlapping match starting in
// [from, startLimit) in order, until it returns false.
void ForEachMatch(const ByteSnapshot& bytes, Matcher& matcher, std::size_t from, std::size_t startLimit,
                  const SearchControl& control, const std::function<bool(const ByteMatch&)>& onMatch);
