/*
 * Finds a fixed byte string by testing two of its bytes before comparing the whole. The
 * constructor prepares the needle and both cases of its end bytes. Find works out which starts
 * have a full needle's length inside the piece, has Scan look through those, and leaves the starts
 * near the edge to the caller's next piece. Scan and MatchesAt check no bounds, so the range Find
 * passes down is what keeps their reads inside the piece.
 */
#include "platform/search/LiteralMatcher.h"

#include "platform/search/CaseFold.h"

#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

LiteralMatcher::LiteralMatcher(std::string bytes, LetterCase letterCase)
    : needle_(std::move(bytes))
    , fold_(letterCase == LetterCase::Ignore)
{
    assert(!needle_.empty());
    if (fold_) {
        // Folded once here, so MatchesAt has to fold just the subject's byte.
        for (char& c : needle_)
            c = static_cast<char>(FoldCase(static_cast<std::uint8_t>(c)));
    }
    const auto head = static_cast<std::uint8_t>(needle_.front());
    const auto tail = static_cast<std::uint8_t>(needle_.back());
    first_[0] = head;
    first_[1] = fold_ ? OtherCase(head) : head;
    final_[0] = tail;
    final_[1] = fold_ ? OtherCase(tail) : tail;
}

bool LiteralMatcher::MatchesAt(const std::uint8_t* at) const
{
    const std::size_t n = needle_.size();
    if (!fold_)
        return std::memcmp(at, needle_.data(), n) == 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (FoldCase(at[k]) != static_cast<std::uint8_t>(needle_[k]))
            return false;
    }
    return true;
}

// The first start in [from, last] where the needle matches; last + 1 if none.
std::size_t LiteralMatcher::Scan(const std::uint8_t* subject, std::size_t from, std::size_t last) const
{
    const std::size_t tailAt = needle_.size() - 1;
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i first0 = _mm_set1_epi8(static_cast<char>(first_[0]));
    const __m128i first1 = _mm_set1_epi8(static_cast<char>(first_[1]));
    const __m128i final0 = _mm_set1_epi8(static_cast<char>(final_[0]));
    const __m128i final1 = _mm_set1_epi8(static_cast<char>(final_[1]));
    // The furthest byte read is i + 15 + tailAt. With size 100 and a needle of 5, last is 95, so
    // that is at most 99.
    for (; i + 15 <= last; i += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subject + i));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subject + i + tailAt));
        const __m128i headHit = _mm_or_si128(_mm_cmpeq_epi8(heads, first0), _mm_cmpeq_epi8(heads, first1));
        const __m128i tailHit = _mm_or_si128(_mm_cmpeq_epi8(tails, final0), _mm_cmpeq_epi8(tails, final1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(headHit, tailHit)));
        while (mask != 0) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(mask));
            if (MatchesAt(subject + i + k))
                return i + k;
            // Clears the lowest set bit, so candidates are tried in rising order: binary 10100
            // tries offset 2, then 4.
            mask &= mask - 1;
        }
    }
#endif
    // Takes the starts left over, fewer than 16 after the SSE2 loop, or the whole range without
    // it.
    for (; i <= last; ++i) {
        const std::uint8_t head = subject[i];
        if ((head == first_[0] || head == first_[1]) && MatchesAt(subject + i))
            return i;
    }
    return last + 1;
}

PieceResult LiteralMatcher::Find(const std::uint8_t* subject, std::size_t size, std::size_t from, bool, bool atEnd)
{
    const std::size_t n = needle_.size();
    // Starts from size - n + 1 on need bytes beyond the piece.
    const std::size_t firstShort = size >= n ? size - n + 1 : 0;
    // Also keeps firstShort - 1 from wrapping when the piece is shorter than the needle.
    if (from < firstShort) {
        const std::size_t at = Scan(subject, from, firstShort - 1);
        if (at < firstShort)
            return {PieceResult::Kind::Found, {at, at + n}};
    }
    if (atEnd)
        return {};
    // Size 10 and a needle of 4 give firstShort 7: the caller resumes at 7, or at from if that is
    // later.
    return {PieceResult::Kind::NeedMore, {std::max(from, firstShort), 0}};
}
