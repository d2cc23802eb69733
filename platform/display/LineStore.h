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
    std::string_view Line(int i) const;
    void Replace(int i, std::string_view text);
    // Same result as Replace(i, Line(i) + tail); cheap for the last line.
    void Append(int i, std::string_view tail);
    // Adds a line at the end (empty unless text is given).
    void Add(std::string_view text = {});
    // Removes every line and frees the storage; caret and selection go to 0,0.
    void Clear();

    // Caret and selection. The selection runs between the anchor and the
    // caret; it is empty when both are equal. Positions are clamped to the
    // text: the line to 0..Count()-1 (0 when empty), the column to the
    // line's length.
    TextPos Caret() const { return caret_; }
    TextPos Anchor() const { return anchor_; }
    // Moves the caret and collapses the selection onto it.
    void SetCaret(int line, int column);
    void SetCaret(TextPos pos) { SetCaret(pos.line, pos.column); }
    // Moves the caret, keeping the anchor (extends the selection).
    void MoveCaretKeepAnchor(TextPos pos);
    void CaretToEnd();
    void CollapseSelection();
    void SelectAll();
    bool HasSelection() const { return anchor_ != caret_; }
    TextPos SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    TextPos SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    // Selected characters, lines joined by '\n'.
    std::string SelectedText() const;
    // Text end position: end of the last line (0,0 when empty).
    TextPos End() const;

    // Asks the view to bring the caret into sight at its next update.
    void ScrollCaretIntoView();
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

    static constexpr int kTextBlockBytes = 1 << 18;
    static constexpr int kIndexBlockLines = 1 << 12;
    static constexpr int kLongLine = 255;

private:
    struct IndexBlock;
    struct Slot {
        IndexBlock* block;
        int at;
    };

    Slot SlotOf(int i) const;
    const char* TextAt(std::uint64_t pos) const;
    char* TextAt(std::uint64_t pos);
    std::uint64_t LineStart(int i) const;
    int LineLength(int i) const;
    void SetLine(int i, std::uint64_t start, int length);
    // Reserves length bytes at the text end within one block; returns the start.
    std::uint64_t Reserve(int length);
    void StoreShort(int i, std::string_view text);
    TextPos Clamp(TextPos pos) const;
    void Changed()
    {
        if (dirty_)
            return;
        dirty_ = true;
        if (observer_)
            observer_->LinesChanged();
    }

    std::vector<std::unique_ptr<char[]>> textBlocks_;
    std::uint64_t textEnd_ = 0;
    std::vector<std::unique_ptr<IndexBlock>> index_;
    std::unordered_map<int, std::string> longLines_;
    int count_ = 0;

    TextPos caret_;
    TextPos anchor_;
    bool readOnly_ = false;
    bool dirty_ = false;
    bool scrollRequested_ = false;
    LineStoreObserver* observer_ = nullptr;
};
