#pragma once
// LineStore: the model behind a line display. A list of text lines of 8-bit
// characters (code page 1252 bytes), a caret, a selection, a read-only flag
// and a change notification for the view. An empty store has no lines.
//
// Storage: line texts live in fixed-size text blocks (a line never spans two
// blocks); the line index is kept in fixed-size index blocks holding a
// 4-byte position and a 1-byte length per line. Nothing grows by doubling, so
// the peak memory stays close to the text itself. Lines of 255 characters or
// more are kept apart, one string each (they never occur in this program's
// displays, but Replace accepts any length).
//
// Growing the last line (Append, Replace of the last line) touches only that
// line's bytes. Replace of an earlier line is correct but may leave its old
// bytes unused until Clear.
//
// Change notification: the first change after AcknowledgeChanges calls the
// observer once; later changes only set the dirty mark, so a change costs a
// flag test. The view reads the store and calls AcknowledgeChanges.
//
// Threads: plain C++, no locking; use one store from one thread.
// Errors: line indexes out of range are caller faults and are checked by
// assertions only; Line of a bad index returns an empty view.
#include "platform/display/BlockMemory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Place in the text: a line index and a column (characters before the place).
struct TextPos {
    int line = 0;
    int column = 0;
    friend bool operator==(const TextPos&, const TextPos&) = default;
    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

class LineStoreObserver {
public:
    virtual void LinesChanged() = 0;

protected:
    ~LineStoreObserver() = default;
};

class LineStore {
public:
    LineStore();
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // Lines.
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
    int Length(int i) const { return LineLength(i); }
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
                Changed();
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
    // Removes every line and frees the storage; caret and selection go to 0,0.
    void Clear();

    // Caret and selection. The selection runs between the anchor and the
    // caret; it is empty when both are equal. Positions are clamped to the
    // text: the line to 0..Count()-1 (0 when empty), the column to the
    // line's length.
    TextPos Caret() const { return caret_; }
    TextPos Anchor() const { return anchor_; }
    // Moves the caret and collapses the selection onto it.
    void SetCaret(int line, int column)
    {
        const TextPos pos = Clamp({line, column});
        if (caret_ == pos && anchor_ == pos)
            return;
        caret_ = pos;
        anchor_ = pos;
        Changed();
    }
    void SetCaret(TextPos pos) { SetCaret(pos.line, pos.column); }
    // Moves the caret, keeping the anchor (extends the selection).
    void MoveCaretKeepAnchor(TextPos pos);
    void CaretToEnd()
    {
        const TextPos pos = End();
        if (caret_ == pos && anchor_ == pos)
            return;
        caret_ = pos;
        anchor_ = pos;
        Changed();
    }
    void CollapseSelection()
    {
        if (anchor_ == caret_)
            return;
        anchor_ = caret_;
        Changed();
    }
    void SelectAll();
    bool HasSelection() const { return anchor_ != caret_; }
    TextPos SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    TextPos SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    // Selected characters, lines joined by '\n'.
    std::string SelectedText() const;
    // Text end position: end of the last line (0,0 when empty).
    TextPos End() const
    {
        if (count_ == 0)
            return {};
        return {count_ - 1, LineLength(count_ - 1)};
    }

    // Asks the view to bring the caret into sight at its next update.
    void ScrollCaretIntoView()
    {
        scrollRequested_ = true;
        Changed();
    }
    bool ScrollRequested() const { return scrollRequested_; }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // One observer (the view); nullptr detaches. Not owned.
    void SetObserver(LineStoreObserver* observer) { observer_ = observer; }
    bool Dirty() const { return dirty_; }
    // Clears the dirty mark and the scroll request; the next change notifies again.
    void AcknowledgeChanges()
    {
        dirty_ = false;
        scrollRequested_ = false;
    }

    // Bytes held by the store's blocks (for tests and measurements).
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
    int LineLength(int i) const
    {
        if (tailLength_ && i == count_ - 1)
            return *tailLength_;
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(count_))
            return 0;
        const Slot s = SlotOf(i);
        const int length = s.block->length[s.at];
        return length != kLongLine ? length : static_cast<int>(LongLine(i).size());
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
    TextPos Clamp(TextPos pos) const
    {
        if (count_ == 0)
            return {};
        if (pos.line < 0)
            pos.line = 0;
        else if (pos.line >= count_)
            pos.line = count_ - 1;
        const int length = LineLength(pos.line);
        if (pos.column < 0)
            pos.column = 0;
        else if (pos.column > length)
            pos.column = length;
        return pos;
    }
    int ReservedCapacity(int i) const
    {
        for (const Reservation& r : reservations_) {
            if (r.line == i)
                return r.capacity;
        }
        return 0;
    }
    void DropReservation(int i);
    void Changed()
    {
        if (dirty_)
            return;
        dirty_ = true;
        if (observer_)
            observer_->LinesChanged();
    }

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

    TextPos caret_;
    TextPos anchor_;
    bool readOnly_ = false;
    bool dirty_ = false;
    bool scrollRequested_ = false;
    LineStoreObserver* observer_ = nullptr;
};
