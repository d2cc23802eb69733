#pragma once
// The clipboard text of a range of a line store, as UTF-8: the characters
// between two positions (clamped to the text, in either order), lines joined
// by '\n', each character as its line's cells show it (LineStore::ForEachCell:
// a hidden escape has none, a UTF-8 character is one). A line the width broke
// (LineStore::LineContinues) joins the next without a line end, so that the
// text is what arrived. Every copy of display text (the clipboard, the
// primary selection) is made here. A first pass over the lines
// sizes the text exactly; the second writes it into its final buffer. The
// store is asked only for its line count, line lengths, cells and whether a
// line continues.
//
// Threads: the store's thread. Errors: none; an empty range gives "".
#include "platform/display/LineStore.h"

#include <QByteArray>

#include <cstddef>
#include <string_view>

QByteArray SelectionUtf8(const LineStore& lines, TextPos from, TextPos to);

// One line's share of a selection's text, the rule every copy of display
// text follows (also those made off the UI thread): the columns [begin,
// end) of the line, and a line end after them unless the line is the
// selection's last or goes on in the next (`continues`).
struct SelectedPart {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool lineEnd = false;
};
SelectedPart PartOfLine(int line, std::size_t length, TextPos from, TextPos to, bool continues);
// UTF-8 bytes of the part of a line's shown characters, and writing them
// (returns the end).
std::size_t SelectedPartSize(std::u32string_view text, const SelectedPart& part);
char* PutSelectedPart(char* at, std::u32string_view text, const SelectedPart& part);
