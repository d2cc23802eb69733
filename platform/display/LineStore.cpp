/*
 * Changes and reads a list made of the source's lines followed by the store's own. An own line's
 * index is the list index minus sourceLines_, a cached count that only SourceChanged refreshes.
 * Changes here finish their caret and anchor updates before calling Changed, because that may call
 * the observer at once.
 */
#include "platform/display/LineStore.h"

#include <algorithm>
#include <cassert>

LineStore::LineStore() = default;
LineStore::~LineStore() = default;

std::string_view LineStore::SourceLine(int i) const
{
    // Each read takes the next of four buffers in turn, so a fifth source read overwrites the
    // first view.
    char* to = sourceViews_[static_cast<std::size_t>(nextSourceView_)].data();
    nextSourceView_ = (nextSourceView_ + 1) % kSourceViews;
    const int length = std::clamp(source_->CopyLine(i, to), 0, LineSource::kMaxLineLength);
    return {to, static_cast<std::size_t>(length)};
}

int LineSource::CopyCells(int i, TextCell* to) const
{
    char text[kMaxLineLength];
    const int length = std::clamp(CopyLine(i, text), 0, kMaxLineLength);
    for (int k = 0; k < length; ++k)
        to[k] = {Cp1252ToUnicode(static_cast<std::uint8_t>(text[k])), 0};
    return length;
}

void LineStore::Replace(int i, std::string_view text)
{
    assert(i >= sourceLines_ && i < Count());
    if (i < sourceLines_ || i >= Count())
        return;
    // Replacing may shorten the line, so a caret or anchor on it is pulled back to the new end:
    // column 9 becomes 4 when the text now has 4 characters.
    own_.Replace(i - sourceLines_, text);
    const int length = LineLength(i);
    if (caret_.line == i)
        caret_.column = std::min(caret_.column, length);
    if (anchor_.line == i)
        anchor_.column = std::min(anchor_.column, length);
    Changed();
}

void LineStore::Add(std::string_view text, int reserve)
{
    own_.Add(text, reserve);
    Changed();
}

void LineStore::Clear()
{
    // Both go to 0,0 even when source lines remain.
    own_.Clear();
    caret_ = {};
    anchor_ = {};
    Changed();
}

void LineStore::SetSource(const LineSource* source)
{
    if (source_ == source)
        return;
    source_ = source;
    SourceChanged();
}

void LineStore::SourceChanged()
{
    const int before = sourceLines_;
    // The new count is stored first because Clamp measures against it.
    sourceLines_ = source_ ? source_->LineCount() : 0;
    // Lines that only grew keep every place valid.
    if (sourceLines_ < before) {
        caret_ = Clamp(caret_);
        anchor_ = Clamp(anchor_);
    }
    Changed();
}

void LineStore::MoveCaretKeepAnchor(TextPos pos)
{
    // Clamping comes before the comparison, so a move past the end by a caret already there
    // notifies nobody.
    pos = Clamp(pos);
    if (caret_ == pos)
        return;
    caret_ = pos;
    Changed();
}

void LineStore::SelectAll()
{
    const TextPos end = End();
    if (anchor_ == TextPos{} && caret_ == end)
        return;
    anchor_ = {};
    caret_ = end;
    Changed();
}

std::string LineStore::SelectedText() const
{
    const TextPos from = Clamp(SelectionStart());
    const TextPos to = Clamp(SelectionEnd());
    std::string out;
    if (Count() == 0 || from == to)
        return out;
    for (int i = from.line; i <= to.line; ++i) {
        const std::string_view line = Line(i);
        const std::size_t begin = i == from.line ? static_cast<std::size_t>(from.column) : 0;
        const std::size_t end = i == to.line ? static_cast<std::size_t>(to.column) : line.size();
        out.append(line.substr(begin, end - begin));
        if (i != to.line && !LineContinues(i))
            out.push_back('\n');
    }
    return out;
}

void LineStore::SetReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    Changed();
}
