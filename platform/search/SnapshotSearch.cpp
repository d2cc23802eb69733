#include "platform/search/SnapshotSearch.h"

#include <algorithm>
#include <vector>

namespace {

// A piece shorter than this past the search start is not searched in place:
// the bytes from there are copied into one window of kCopyWindow bytes.
constexpr std::size_t kMinInPlace = 4096;
constexpr std::size_t kCopyWindow = std::size_t{64} << 10;
// How far back a backward search starts its forward searches each time.
constexpr std::size_t kBackwardStep = std::size_t{1} << 20;

} // namespace

void ForEachMatch(const ByteSnapshot& bytes, Matcher& matcher, std::size_t from, std::size_t startLimit,
                  const SearchControl& control, const std::function<bool(const ByteMatch&)>& onMatch)
{
    const std::size_t size = bytes.Size();
    startLimit = std::min(startLimit, size);
    std::vector<std::uint8_t> window;
    // Set when the bytes from pos are to be copied into a window of `want`
    // bytes: near a piece's edge, and after a match needed more bytes.
    bool copy = false;
    std::size_t want = kCopyWindow;
    std::size_t pos = from;
    while (pos < startLimit) {
        if (control.Stopped())
            return;
        const std::size_t back = std::min(pos, matcher.LookBehind());
        const std::size_t windowStart = pos - back;
        std::size_t length = 0;
        const std::uint8_t* subject = bytes.ContiguousAt(windowStart, length);
        if (copy || (length < back + kMinInPlace && windowStart + length < size)) {
            copy = true;
            window.resize(back + want);
            length = bytes.Copy(windowStart, back + want, window.data());
            subject = window.data();
        }
        // A match longer than the largest window ends where the window ends.
        const bool atEnd = windowStart + length == size || want >= kMaxMatchBytes;
        std::size_t at = back;
        std::size_t next = windowStart + length;
        bool needMore = false;
        while (at < length && windowStart + at < startLimit) {
            const PieceResult result = matcher.Find(subject, length, at, windowStart == 0, atEnd);
            if (result.kind == PieceResult::Kind::None)
                break;
            if (result.kind == PieceResult::Kind::NeedMore) {
                next = windowStart + result.match.begin;
                needMore = true;
                break;
            }
            const ByteMatch match{windowStart + result.match.begin, windowStart + result.match.end};
            if (match.begin >= startLimit || !onMatch(match))
                return;
            at = result.match.end;
            next = windowStart + at;
        }
        if (needMore && next == pos) {
            // The match from here needs more than this window: a larger one.
            want = std::max(want, length - back) * 2;
            copy = true;
        } else {
            want = kCopyWindow;
            copy = false;
        }
        pos = next;
        if (control.progress)
            control.progress(std::min(pos, size));
    }
}

std::optional<ByteMatch> FindForward(const ByteSnapshot& bytes, Matcher& matcher, std::size_t from,
                                     const SearchControl& control)
{
    std::optional<ByteMatch> found;
    ForEachMatch(bytes, matcher, from, bytes.Size(), control, [&found](const ByteMatch& match) {
        found = match;
        return false;
    });
    return found;
}

std::optional<ByteMatch> FindBackward(const ByteSnapshot& bytes, Matcher& matcher, std::size_t before,
                                      const SearchControl& control)
{
    std::size_t end = std::min(before, bytes.Size());
    while (end > 0 && !control.Stopped()) {
        const std::size_t start = end > kBackwardStep ? end - kBackwardStep : 0;
        std::optional<ByteMatch> last;
        ForEachMatch(bytes, matcher, start, end, control, [&last](const ByteMatch& match) {
            last = match;
            return true;
        });
        if (last || control.Stopped())
            return control.Stopped() ? std::nullopt : last;
        end = start;
    }
    return std::nullopt;
}

std::size_t CountMatches(const ByteSnapshot& bytes, Matcher& matcher, const SearchControl& control)
{
    std::size_t count = 0;
    ForEachMatch(bytes, matcher, 0, bytes.Size(), control, [&count](const ByteMatch&) {
        ++count;
        return true;
    });
    return count;
}
