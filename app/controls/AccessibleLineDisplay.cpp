/*
 * Offers the lines in view of a LineDisplay as one text with a caret and a selection. Visible()
 * takes a snapshot of these lines; OffsetOf and PositionOf convert between store positions and
 * offsets in that snapshot. Each query builds a new one, so an offset holds only until the display
 * scrolls or its lines change. Changes go to the display's LineStore and are followed by a
 * viewport repaint.
 */
#include "app/controls/AccessibleLineDisplay.h"

#include "platform/display/Cp1252.h"
#include "platform/display/LineDisplay.h"

#include <algorithm>

AccessibleLineDisplay::AccessibleLineDisplay(LineDisplay* display)
    : QAccessibleWidget(display, QAccessible::EditableText)
{
}

LineDisplay* AccessibleLineDisplay::Display() const
{
    return static_cast<LineDisplay*>(widget());
}

void* AccessibleLineDisplay::interface_cast(QAccessible::InterfaceType t)
{
    // The text interface is a second base class, so the cast must come before the conversion to
    // void*; a plain this would point at the wrong subobject.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QAccessible::State AccessibleLineDisplay::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.readOnly = Display()->ReadOnly();
    state.editable = !Display()->ReadOnly();
    return state;
}

AccessibleLineDisplay::View AccessibleLineDisplay::Visible() const
{
    const LineStore& lines = Display()->Lines();
    View view;
    // With no lines this gives 0 and the loop adds nothing, leaving starts empty, a case the
    // callers must allow for.
    view.firstLine = std::clamp(Display()->FirstVisibleLine(), 0, lines.Count());
    const int end = std::min(lines.Count(), view.firstLine + Display()->VisibleLineCount());
    for (int i = view.firstLine; i < end; ++i) {
        if (i > view.firstLine)
            view.text += QLatin1Char('\n');
        // Recorded after the line feed is added: "ab" and "cde" give the text "ab\ncde" with
        // starts 0 and 3.
        view.starts.push_back(static_cast<int>(view.text.size()));
        // One character per byte, so columns are offsets.
        view.text += DecodeCp1252ForDisplay(lines.Line(i));
    }
    return view;
}

int AccessibleLineDisplay::OffsetOf(const View& view, TextPos pos)
{
    const int index = pos.line - view.firstLine;
    if (index < 0 || index >= static_cast<int>(view.starts.size()))
        return -1;
    return view.starts[static_cast<std::size_t>(index)] + pos.column;
}

TextPos AccessibleLineDisplay::PositionOf(const View& view, int offset)
{
    if (view.starts.empty())
        return {view.firstLine, 0};
    const int clamped = std::clamp(offset, 0, static_cast<int>(view.text.size()));
    // Finds the first line starting beyond the offset; the one before it holds the offset. With
    // starts 0 and 3, offset 4 is column 1 of the second line, and offset 2 is the end of the
    // first. As starts begins with 0, the index is never negative.
    const auto after = std::upper_bound(view.starts.begin(), view.starts.end(), clamped);
    const auto index = static_cast<int>(after - view.starts.begin()) - 1;
    return {view.firstLine + index, clamped - view.starts[static_cast<std::size_t>(index)]};
}

int AccessibleLineDisplay::selectionCount() const
{
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return start < end ? 1 : 0;
}

void AccessibleLineDisplay::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    const LineStore& lines = Display()->Lines();
    if (selectionIndex != 0 || !lines.HasSelection())
        return;
    const View view = Visible();
    if (view.starts.empty())
        return;
    // Needs at least one line in view, hence the test above.
    const int last = view.firstLine + static_cast<int>(view.starts.size()) - 1;
    // The part of the selection that lies in view.
    const TextPos from = std::max(lines.SelectionStart(), TextPos{view.firstLine, 0});
    const TextPos to = std::min(lines.SelectionEnd(), TextPos{last, static_cast<int>(lines.Line(last).size())});
    // A selection wholly above or below the view leaves from at or after to, and both offsets stay
    // 0.
    if (!(from < to))
        return;
    *startOffset = OffsetOf(view, from);
    *endOffset = OffsetOf(view, to);
}

void AccessibleLineDisplay::addSelection(int startOffset, int endOffset)
{
    // There is one selection at most, so adding replaces it.
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineDisplay::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Display()->Lines().CollapseSelection();
    Display()->viewport()->update();
}

void AccessibleLineDisplay::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const View view = Visible();
    LineStore& lines = Display()->Lines();
    // The order matters: SetCaret places the start, and the second call then moves only the caret,
    // leaving the anchor there. Both offsets are converted with the same snapshot.
    lines.SetCaret(PositionOf(view, startOffset));
    lines.MoveCaretKeepAnchor(PositionOf(view, endOffset));
    Display()->viewport()->update();
}

int AccessibleLineDisplay::cursorPosition() const
{
    // OffsetOf gives -1 for a caret outside the view, which becomes 0.
    return std::max(0, OffsetOf(Visible(), Display()->Lines().Caret()));
}

void AccessibleLineDisplay::setCursorPosition(int position)
{
    Display()->Lines().SetCaret(PositionOf(Visible(), position));
    Display()->viewport()->update();
}

QString AccessibleLineDisplay::text(int startOffset, int endOffset) const
{
    const QString all = Visible().text;
    const int from = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // A negative end means the end of the text. An end before the start is raised to it: of 6
    // characters, (4, 2) gives an empty string and (4, -1) the last two.
    const int to =
        endOffset < 0 ? static_cast<int>(all.size()) : std::clamp(endOffset, from, static_cast<int>(all.size()));
    return all.mid(from, to - from);
}

int AccessibleLineDisplay::characterCount() const
{
    return static_cast<int>(Visible().text.size());
}

QRect AccessibleLineDisplay::characterRect(int) const
{
    return {};
}

int AccessibleLineDisplay::offsetAtPoint(const QPoint& point) const
{
    const QPoint inViewport = Display()->viewport()->mapFromGlobal(point);
    // The point arrives in screen coordinates; outside the viewport no character is hit.
    if (!Display()->viewport()->rect().contains(inViewport))
        return -1;
    return OffsetOf(Visible(), Display()->PositionAt(inViewport));
}

void AccessibleLineDisplay::scrollToSubstring(int, int)
{
    // The text is what is in view already.
}

QString AccessibleLineDisplay::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run without attributes of its own.
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
}
