#pragma once
// LineStore: the model behind a line display. A list of text lines of 8-bit
// characters (code page 1252 bytes), a caret, a selection, a read-only flag
// and a change notification for the view. An empty store has no lines.
//
// Lines: first those of the store's source, when it has one (a LineSource
// makes them on demand from whatever it keeps; the store holds none of their
// text), then the store's own lines (StoredLines), which Add, Replace, Append
// and Clear change. A source's lines are changed by their owner only, who
// calls SourceChanged afterwards.
//
// Line returns a view that stays valid until the store's own lines change;
// for a source line, until kSourceViews more source lines have been read.
//
// Change notification: the first change after AcknowledgeChanges calls the
// observer once; later changes only set the dirty mark, so a change costs a
// flag test. The view reads the store and calls AcknowledgeChanges.
//
// Threads: plain C++, no locking; use one store from one thread.
// Errors: line indexes out of range are caller faults and are checked by
// assertions only (so are Replace and Append of a source line); Line of a
// bad index returns an empty view.
#include "platform/display/Cp1252.h"
#include "platform/display/LineSource.h"
#include "platform/display/StoredLines.h"

#include <array>
#include <cassert>
#include <string>
#include <string_view>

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
    int Count() const { return sourceLines_ + own_.Count(); }
    std::string_view Line(int i) const
    {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(sourceLines_))
            return SourceLine(i);
        return own_.Line(i - sourceLines_);
    }
    int Length(int i) const { return LineLength(i); }
    // Calls f(const TextCell&) for each cell of line i, first to last. The
    // store's own lines are code page 1252 text without styles.
    template <typename F>
    void ForEachCell(int i, F&& f) const
    {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(sourceLines_)) {
            TextCell cells[LineSource::kMaxLineLength];
            const int n = source_->CopyCells(i, cells);
            for (int k = 0; k < n && k < LineSource::kMaxLineLength; ++k)
                f(cells[k]);
            return;
        }
        for (char c : own_.Line(i - sourceLines_))
            f(TextCell{Cp1252ToUnicode(static_cast<std::uint8_t>(c)), 0});
    }
    // Whether line i goes on in line i + 1 without a line end (only a
    // source's lines can; the store's own lines never do).
    bool LineContinues(int i) const
    {
        return static_cast<unsigned>(i) < static_cast<unsigned>(sourceLines_) && source_->LineContinues(i);
    }
    void Replace(int i, std::string_view text);
    // Same result as Replace(i, Line(i) + tail); cheap for the last line.
    void Append(int i, std::string_view tail)
    {
        assert(i >= sourceLines_);
        if (i < sourceLines_)
            return;
        own_.Append(i - sourceLines_, tail);
        Changed();
    }
    // Adds a line at the end (empty unless text is given). reserve keeps room
    // for the line to grow in place to that many characters while later lines
    // are added (the two lines of a row that grow side by side); below
    // StoredLines::kLongLine, and kept for the most recent few reserving lines.
    void Add(std::string_view text = {}, int reserve = 0);
    // Removes the store's own lines and frees their storage; caret and
    // selection go to 0,0. A source's lines are its owner's to remove.
    void Clear();

    // The source whose lines come first (not owned; nullptr for none). It
    // must outlive the store or be detached first.
    void SetSource(const LineSource* source);
    // The source's lines changed: takes their new count, keeps caret and
    // selection inside the text when the count dropped, and notifies.
    void SourceChanged();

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
    // Selected characters, lines joined by '\n' where no line continues.
    std::string SelectedText() const;
    // Text end position: end of the last line (0,0 when empty).
    TextPos End() const
    {
        const int count = Count();
        if (count == 0)
            return {};
        return {count - 1, LineLength(count - 1)};
    }

    // Asks the view to bring the caret into sight at its next update, and
    // with it the linesBelow lines under the caret's line (the rest of a
    // row) where they fit.
    void ScrollCaretIntoView(int linesBelow = 0)
    {
        scrollRequested_ = true;
        scrollBelow_ = linesBelow;
        Changed();
    }
    bool ScrollRequested() const { return scrollRequested_; }
    // The linesBelow of the latest request.
    int ScrollLinesBelow() const { return scrollBelow_; }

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

    // Blocks held by the store's own lines (for tests and measurements).
    std::size_t TextBlockCount() const { return own_.TextBlockCount(); }

    static constexpr int kTextBlockBytes = StoredLines::kTextBlockBytes;
    static constexpr int kIndexBlockLines = StoredLines::kIndexBlockLines;
    static constexpr int kSourceViews = 4;

private:
    std::string_view SourceLine(int i) const;
    int LineLength(int i) const
    {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(sourceLines_))
            return source_->LineLength(i);
        return own_.Length(i - sourceLines_);
    }
    TextPos Clamp(TextPos pos) const
    {
        const int count = Count();
        if (count == 0)
            return {};
        if (pos.line < 0)
            pos.line = 0;
        else if (pos.line >= count)
            pos.line = count - 1;
        const int length = LineLength(pos.line);
        if (pos.column < 0)
            pos.column = 0;
        else if (pos.column > length)
            pos.column = length;
        return pos;
    }
    void Changed()
    {
        if (dirty_)
            return;
        dirty_ = true;
        if (observer_)
            observer_->LinesChanged();
    }

    StoredLines own_;
    const LineSource* source_ = nullptr;
    int sourceLines_ = 0;
    // Source lines are copied here, round robin, so that a few views of
    // them can be held at once.
    mutable std::array<std::array<char, LineSource::kMaxLineLength>, kSourceViews> sourceViews_{};
    mutable int nextSourceView_ = 0;

    TextPos caret_;
    TextPos anchor_;
    bool readOnly_ = false;
    bool dirty_ = false;
    bool scrollRequested_ = false;
    int scrollBelow_ = 0;
    LineStoreObserver* observer_ = nullptr;
};
