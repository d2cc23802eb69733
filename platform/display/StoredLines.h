#pragma once
// StoredLines: a list of text lines of 8-bit characters that a LineStore holds
// itself (its source, when it has one, makes the others). An empty list has
// no lines.
//
// Storage: line texts live in fixed-size text blocks (a line never spans two
// blocks); the line index is kept in fixed-size index blocks holding a
// 4-byte position and a 1-byte length per line. Nothing grows by doubling, so
// the peak memory stays close to the text itself. Lines of 255 characters or
// more are kept apart, one string each.
//
// Growing the last line (Append, Replace of the last line) touches only that
// line's bytes. Replace of an earlier line is correct but may leave its old
// bytes unused until Clear.
//
// Threads: plain C++, no locking; use from one thread.
// Errors: line indexes out of range are caller faults and are checked by
// assertions only; Line of a bad index returns an empty view.
#include "platform/display/BlockMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class StoredLines {
public:
    StoredLines();
    ~StoredLines();
    StoredLines(const StoredLines&) = delete;
    StoredLines& operator=(const StoredLines&) = delete;

    int Count() const { return count_; }
    std::string_view Line(int i) const
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(count_))
            return {};
        const Slot s = SlotOf(i);
        const int length = s.block->length[s.at];
        if (length == 0)
            return {};
        if (length == kLongLine)
            return LongLine(i);
        return {TextAt(s.block->base + s.block->offset[s.at]), static_cast<std::size_t>(length)};
    }
    int Length(int i) const
    {
        if (tailLength_ && i == count_ - 1)
            return *tailLength_;
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(count_))
            return 0;
        const Slot s = SlotOf(i);
        const int length = s.block->length[s.at];
        return length != kLongLine ? length : static_cast<int>(LongLine(i).size());
    }
    void Replace(int i, std::string_view text);
    // Same result as Replace(i, Line(i) + tail); cheap for the last line.
    void Append(int i, std::string_view tail)
    {
        if (tailLength_ && i == count_ - 1) {
            // Fastest path: the last line ends at the text end.
            const std::size_t old = *tailLength_;
            const std::size_t length = old + tail.size();
            if (length < kLongLine && length <= tailRoom_) {
                char* to = tailText_ + old;
                for (char c : tail)
                    *to++ = c;
                *tailLength_ = static_cast<std::uint8_t>(length);
                textEnd_ += tail.size();
                return;
            }
        }
        AppendElsewhere(i, tail);
    }
    // Adds a line at the end (empty unless text is given). reserve keeps room
    // for the line to grow in place to that many characters while later lines
    // are added (the two lines of a row that grow side by side); below
    // kLongLine, and kept for the most recent few reserving lines only.
    void Add(std::string_view text = {}, int reserve = 0);
    // Removes every line and frees the storage.
    void Clear();

    std::size_t TextBlockCount() const { return textBlocks_.size(); }

    static constexpr int kTextShift = 18;
    static constexpr int kTextBlockBytes = 1 << kTextShift;
    static constexpr int kIndexShift = 12;
    static constexpr int kIndexBlockLines = 1 << kIndexShift;
    static constexpr int kLongLine = 255;

private:
    // The index of kIndexBlockLines lines: each line's start as an offset
    // from the text position at which the block was created, and its length
    // (kLongLine marks a line kept in longLines_). The arrays are left
    // uninitialised so that pages are only touched as lines are added.
    struct IndexBlock {
        std::uint64_t base;
        std::uint32_t offset[kIndexBlockLines];
        std::uint8_t length[kIndexBlockLines];
    };
    struct Slot {
        IndexBlock* block;
        int at;
    };

    Slot SlotOf(int i) const
    {
        const auto u = static_cast<unsigned>(i);
        return {index_[u >> kIndexShift].get(), static_cast<int>(u & (kIndexBlockLines - 1))};
    }
    const char* TextAt(std::uint64_t pos) const
    {
        return textBlocks_[pos >> kTextShift].Data() + (pos & (kTextBlockBytes - 1));
    }
    char* TextAt(std::uint64_t pos)
    {
        return textBlocks_[pos >> kTextShift].Data() + (pos & (kTextBlockBytes - 1));
    }
    std::uint64_t LineStart(int i) const
    {
        const Slot s = SlotOf(i);
        return s.block->base + s.block->offset[s.at];
    }
    std::string_view LongLine(int i) const;
    // Points the tail cache at the last line when it ends at the text end
    // inside an existing block; clears it otherwise. Run after every change
    // that is not the fast append.
    void RefreshTail();
    // Append when the fastest path does not apply.
    void AppendElsewhere(int i, std::string_view tail);
    void AppendSlow(int i, std::string_view tail);
    void SetLine(int i, std::uint64_t start, int length);
    // Reserves length bytes at the text end within one block; returns the start.
    std::uint64_t Reserve(int length);
    // Maps text blocks until the one holding pos exists.
    void EnsureBlock(std::uint64_t pos);
    void StoreShort(int i, std::string_view text);
    int ReservedCapacity(int i) const
    {
        for (const Reservation& r : reservations_) {
            if (r.line == i)
                return r.capacity;
        }
        return 0;
    }
    void DropReservation(int i);

    // Tail cache: the last line's length byte, its text and the room left
    // for it in its block; tailLength_ is null when not usable.
    std::uint8_t* tailLength_ = nullptr;
    char* tailText_ = nullptr;
    std::size_t tailRoom_ = 0;

    std::vector<BlockMemory> textBlocks_;
    std::uint64_t textEnd_ = 0;
    std::vector<std::unique_ptr<IndexBlock>> index_;
    std::unordered_map<int, std::string> longLines_;
    int count_ = 0;
    struct Reservation {
        int line = -1;
        int capacity = 0;
    };
    static constexpr int kReservations = 4;
    Reservation reservations_[kReservations];
    int nextReservation_ = 0;
};
