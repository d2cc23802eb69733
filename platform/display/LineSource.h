#pragma once
// LineSource: lines a LineStore shows without holding their text. The owner
// makes each line when asked (for example from stored bytes and an index)
// and calls LineStore::SourceChanged after every change. A store shows its
// source's lines first, then the lines it holds itself.
//
// Between two changes that lower the line count (a new start), the lines
// only grow: lines are added at the end and a line gets longer, never
// shorter, so every caret place stays valid.
//
// Threads: the store's thread. Errors: none; an index out of range gives an
// empty line.
class LineSource {
public:
    // The longest line a source gives.
    static constexpr int kMaxLineLength = 64;

    virtual int LineCount() const = 0;
    virtual int LineLength(int i) const = 0;
    // Writes the characters of line i to `to` (room for kMaxLineLength) and
    // returns their number.
    virtual int CopyLine(int i, char* to) const = 0;
    // Whether line i goes on in line i + 1 with no line end between them
    // (the line width broke it): a copy joins the two without a line end.
    virtual bool LineContinues(int) const { return false; }

protected:
    ~LineSource() = default;
};
