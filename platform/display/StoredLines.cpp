/*
 * Packs short line texts one after another in text blocks, addressed by a running byte position
 * that ends at textEnd_. Replace gives long text a string of its own and passes short text to
 * StoreShort, which writes in place where the line has room and otherwise moves it to the text
 * end. An append the inline path cannot take goes to AppendElsewhere and, failing that, to
 * AppendSlow, which may hand over to Replace or StoreShort. They share the tail cache, which
 * RefreshTail rebuilds after textEnd_ or the blocks have changed.
 */
#include "platform/display/StoredLines.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

// 64-bit and unsigned like the text positions it divides; 1 << 18 is 262144 bytes.
constexpr std::uint64_t kBlock = StoredLines::kTextBlockBytes;

} // namespace

StoredLines::StoredLines() = default;
StoredLines::~StoredLines() = default;

std::string_view StoredLines::LongLine(int i) const
{
    // at() throws for a line without an entry, so callers come here only after reading kLongLine
    // in the index.
    return longLines_.at(i);
}

void StoredLines::RefreshTail()
{
    tailLength_ = nullptr;
    tailText_ = nullptr;
    tailRoom_ = 0;
    if (count_ == 0)
        return;
    const Slot s = SlotOf(count_ - 1);
    const int length = s.block->length[s.at];
    if (length == kLongLine)
        return;
    const std::uint64_t start = s.block->base + s.block->offset[s.at];
    // An empty line may start at 262144, the first byte of a block not yet mapped; TextAt would
    // then index past textBlocks_.
    if (start + static_cast<std::uint64_t>(length) != textEnd_ || start / kBlock >= textBlocks_.size())
        return;
    tailLength_ = &s.block->length[s.at];
    tailText_ = TextAt(start);
    // Counted from the line's start, because Append compares it with the whole new length: a start
    // at 262100 leaves 44.
    tailRoom_ = static_cast<std::size_t>(kBlock - start % kBlock);
}

void StoredLines::SetLine(int i, std::uint64_t start, int length)
{
    const Slot s = SlotOf(i);
    const std::uint64_t rel = start - s.block->base;
    // An offset has 32 bits, so a start 4 GiB or more past the base does not fit. The marker
    // therefore does not imply 255 characters: a line kept apart here is shorter.
    if (start < s.block->base || rel > UINT32_MAX) {
        // Far from its index block's base (a line of an old block rewritten
        // after gigabytes of text): keep it apart instead.
        longLines_[i] = length > 0 ? std::string(TextAt(start), static_cast<std::size_t>(length)) : std::string();
        s.block->length[s.at] = kLongLine;
        return;
    }
    s.block->offset[s.at] = static_cast<std::uint32_t>(rel);
    s.block->length[s.at] = static_cast<std::uint8_t>(length);
}

std::uint64_t StoredLines::Reserve(int length)
{
    // Skips the rest of a block too small for the line: with textEnd_ at 262100 and length 100,
    // the line starts at 262144 and 44 bytes stay unused.
    if (textEnd_ % kBlock + static_cast<std::uint64_t>(length) > kBlock)
        textEnd_ = (textEnd_ / kBlock + 1) * kBlock;
    const std::uint64_t start = textEnd_;
    textEnd_ += static_cast<std::uint64_t>(length);
    if (length > 0) {
        EnsureBlock(start);
    }
    return start;
}

void StoredLines::EnsureBlock(std::uint64_t pos)
{
    // Position 262144 lies in block 1, so two blocks must exist.
    while (textBlocks_.size() <= pos / kBlock)
        textBlocks_.push_back(BlockMemory::Allocate(kBlock));
}

void StoredLines::DropReservation(int i)
{
    // A cleared entry has line -1, which matches no valid index.
    for (Reservation& r : reservations_) {
        if (r.line == i)
            r = {};
    }
}

// Stores a text shorter than kLongLine as line i, which is short too. text
// may point into this store.
void StoredLines::StoreShort(int i, std::string_view text)
{
    const std::uint64_t start = LineStart(i);
    const int oldLength = Length(i);
    const int length = static_cast<int>(text.size());
    const int room = std::max(oldLength, ReservedCapacity(i));
    const bool atEnd = start + static_cast<std::uint64_t>(oldLength) == textEnd_;
    // The start stays, so only the length byte changes in the index. A shrinking line leaves
    // textEnd_ where it was, and a reservation stays counted.
    if (atEnd && start % kBlock + static_cast<std::uint64_t>(length) <= kBlock) {
        if (length > 0) {
            EnsureBlock(start);
            // memmove, as text may be a piece of this same line and overlap the target.
            std::memmove(TextAt(start), text.data(), text.size());
        }
        textEnd_ = start + static_cast<std::uint64_t>(std::max(length, room));
        SlotOf(i).block->length[SlotOf(i).at] = static_cast<std::uint8_t>(length);
        return;
    }
    if (length <= room) {
        if (length > 0)
            std::memmove(TextAt(start), text.data(), text.size());
        SlotOf(i).block->length[SlotOf(i).at] = static_cast<std::uint8_t>(length);
        return;
    }
    // The old bytes stay allocated (text may still point at them); the line
    // moves to fresh space at the text end.
    DropReservation(i);
    if (atEnd)
        textEnd_ = start;
    // A line at the text end gets here only when it does not fit its block, so Reserve goes on to
    // the next one. The target thus never overlaps the old bytes, and memcpy will do.
    const std::uint64_t newStart = Reserve(length);
    std::memcpy(TextAt(newStart), text.data(), text.size());
    SetLine(i, newStart, length);
}

void StoredLines::Replace(int i, std::string_view text)
{
    tailLength_ = nullptr;
    assert(i >= 0 && i < count_);
    if (i < 0 || i >= count_)
        return;
    const Slot s = SlotOf(i);
    if (text.size() >= kLongLine) {
        DropReservation(i);
        // Copied first, since text may view the very string that the assignment replaces.
        std::string copy(text);
        longLines_[i] = std::move(copy);
        s.block->length[s.at] = kLongLine;
    } else if (s.block->length[s.at] == kLongLine) {
        // Same here: erase would destroy the characters text may point at.
        const std::string copy(text);
        longLines_.erase(i);
        const std::uint64_t start = Reserve(static_cast<int>(copy.size()));
        if (!copy.empty())
            std::memcpy(TextAt(start), copy.data(), copy.size());
        SetLine(i, start, static_cast<int>(copy.size()));
    } else {
        StoreShort(i, text);
    }
    RefreshTail();
}

void StoredLines::AppendElsewhere(int i, std::string_view tail)
{
    if (static_cast<unsigned>(i) < static_cast<unsigned>(count_) && !tail.empty()) {
        // Fast path: the line ends at the text end and grows within its block.
        const Slot s = SlotOf(i);
        const std::size_t old = s.block->length[s.at];
        const std::size_t length = old + tail.size();
        const std::uint64_t start = s.block->base + s.block->offset[s.at];
        const bool atEnd = start + old == textEnd_
                           && (start & (kTextBlockBytes - 1)) + length <= kTextBlockBytes
                           && (start >> kTextShift) < textBlocks_.size();
        // A line kept apart has 255 in its length byte, so length is at least 256 and the test
        // fails before its meaningless offset is used. An append into reserved room leaves
        // textEnd_ alone, because Add already counted that room.
        if (length < kLongLine && (atEnd || static_cast<int>(length) <= ReservedCapacity(i))) {
            char* to = TextAt(start + old);
            for (char c : tail)
                *to++ = c;
            s.block->length[s.at] = static_cast<std::uint8_t>(length);
            if (atEnd) {
                textEnd_ = start + length;
                // An empty last line placed at the old text end no longer
                // ends there.
                RefreshTail();
            }
            return;
        }
    }
    AppendSlow(i, tail);
}

void StoredLines::AppendSlow(int i, std::string_view tail)
{
    tailLength_ = nullptr;
    assert(i >= 0 && i < count_);
    if (i < 0 || i >= count_ || tail.empty())
        return;
    const Slot s = SlotOf(i);
    const int oldLength = s.block->length[s.at];
    const std::size_t length = static_cast<std::size_t>(oldLength) + tail.size();
    if (oldLength == kLongLine || length >= kLongLine) {
        std::string text(Line(i));
        text.append(tail);
        Replace(i, text);
        return;
    }
    const std::uint64_t start = s.block->base + s.block->offset[s.at];
    if (start + static_cast<std::uint64_t>(oldLength) == textEnd_ && start % kBlock + length <= kBlock) {
        // Needed for an empty line that starts exactly at a block not yet mapped.
        EnsureBlock(start);
        std::memmove(TextAt(start + static_cast<std::uint64_t>(oldLength)), tail.data(), tail.size());
        textEnd_ = start + length;
        s.block->length[s.at] = static_cast<std::uint8_t>(length);
    } else if (static_cast<int>(length) <= ReservedCapacity(i)) {
        std::memmove(TextAt(start + static_cast<std::uint64_t>(oldLength)), tail.data(), tail.size());
        s.block->length[s.at] = static_cast<std::uint8_t>(length);
    } else {
        // Old text and tail are joined outside the store before the line moves; length is at most
        // 254 here, so the buffer holds them.
        char joined[kLongLine];
        const std::string_view old = Line(i);
        if (!old.empty())
            std::memcpy(joined, old.data(), old.size());
        std::memcpy(joined + old.size(), tail.data(), tail.size());
        StoreShort(i, std::string_view(joined, length));
    }
    RefreshTail();
}

void StoredLines::Add(std::string_view text, int reserve)
{
    // Must come before count_ grows: Length trusts the cache for line count_ - 1 and would return
    // the previous line's length for the new one.
    tailLength_ = nullptr;
    if (count_ == INT_MAX)
        throw std::length_error("LineStore: too many lines");
    if (static_cast<unsigned>(count_) % kIndexBlockLines == 0) {
        // Plain new leaves the arrays unset, where std::make_unique would write all 20 KB of them.
        // SetLine fills a line's entry before it is read.
        index_.push_back(std::unique_ptr<IndexBlock>(new IndexBlock));
        index_.back()->base = textEnd_;
    }
    ++count_;
    reserve = std::min(reserve, kLongLine - 1);
    if (reserve > 0) {
        const std::uint64_t start = Reserve(reserve);
        DropReservation(count_ - 1);
        // The ring holds four entries, so a fifth reserving line overwrites the oldest. That line
        // keeps its text and place, but growing beyond its length may now move it.
        reservations_[nextReservation_] = {count_ - 1, reserve};
        nextReservation_ = (nextReservation_ + 1) % kReservations;
        SetLine(count_ - 1, start, 0);
    } else {
        SetLine(count_ - 1, textEnd_, 0);
    }
    if (!text.empty())
        Replace(count_ - 1, text);
    RefreshTail();
}

void StoredLines::Clear()
{
    // The cache points into the index and text blocks freed below.
    tailLength_ = nullptr;
    textBlocks_.clear();
    textBlocks_.shrink_to_fit();
    index_.clear();
    index_.shrink_to_fit();
    longLines_.clear();
    for (Reservation& r : reservations_)
        r = {};
    count_ = 0;
    textEnd_ = 0;
    RefreshTail();
}
