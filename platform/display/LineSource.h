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
// A line has two forms: its 8-bit text (code page 1252, a character outside
// it as '?') and its cells (TextCell: each shown character with its style),
// one of each per column. A source that shows only code page 1252 without
// styles gives the cells from the text.
//
// Threads: the store's thread. Errors: none; an index out of range gives an
// empty line.
#include "platform/display/TextCell.h"

class LineSource {
public:
    // The longest line a source gives.
    static constexpr int kMaxLineLength = 64;

    virtual int LineCount() const = 0;
    virtual int LineLength(int i) const = 0;
    // Writes the characters of line i to `to` (room for kMaxLineLength) and
    // returns their number.
    virtual int CopyLine(int i, char* to) const = 0;
    // Writes the cells of line i to `to` (room for kMaxLineLength) and
    // returns their number, the line's length.
    virtual int CopyCells(int i, TextCell* to) const;
    // Whether line i goes on in line i + 1 with no line end between them
    // (the line width broke it): a copy joins the two without a line end.
    virtual bool LineContinues(int) const { return false; }

protected:
    ~LineSource() = default;
};
