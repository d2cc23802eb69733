/*
 * A scrolling text view over lines_ that paints its cells, moves the caret and selection, and
 * offers selected text to the clipboard. Store changes arrive at LinesChanged, which arms one
 * timer; Flush then acknowledges them, updates the scroll range, follows the caret if asked and
 * requests a repaint. Keys go to the installed handlers first, then to navigation and copying.
 * Columns are measured with the widget's own font in painting, hit testing and caret placement
 * alike, so the three agree.
 */
#include "platform/display/LineDisplay.h"

#include "platform/display/Cp1252.h"
#include "platform/display/QuietScrollBar.h"
#include "platform/display/SelectionText.h"
#include "platform/display/TextColours.h"
#include "platform/display/TextMime.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

// Left margin; small, so that 60 characters of Courier New 12 px fit the
// 448-pixel display beside its scroll bar.
constexpr int kMargin = 1;

bool IsTab(const QKeyEvent& event)
{
    // Qt reports Shift+Tab as Key_Backtab, so both codes have to be tested.
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

bool IsBlank(char c)
{
    return c == ' ';
}

} // namespace

LineDisplay::LineDisplay(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // Repainted only when its handle visibly moves, not at every new line.
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every pixel: nothing beneath needs painting first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &LineDisplay::Flush);
    lines_.SetObserver(this);
    UpdateScrollRange();
}

LineDisplay::~LineDisplay()
{
    // Detaches the observer before the members are destroyed, so that no late change calls into a
    // half-destroyed widget.
    lines_.SetObserver(nullptr);
}

void LineDisplay::SetKeyHandlers(KeyHandler keyDown, KeyHandler keyPress)
{
    keyDown_ = std::move(keyDown);
    keyPress_ = std::move(keyPress);
}

void LineDisplay::SetWindowKeys(QList<QKeySequence> keys)
{
    windowKeys_ = std::move(keys);
}

bool LineDisplay::IsWindowKey(const QKeyEvent& event) const
{
    // The keypad flag is dropped so that a key on the numeric pad matches the same sequence as its
    // counterpart on the main keyboard.
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    return windowKeys_.contains(pressed);
}

bool LineDisplay::MoveFocusByTab(const QKeyEvent& event)
{
    // Returns false when the key is not a focus move, and event() then passes it to keyPressEvent.
    // A plain Tab moves the focus only while ReadOnly() holds; otherwise Ctrl is needed, which
    // leaves Tab itself to the key handlers.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (!(modifiers & Qt::ControlModifier) && !ReadOnly())
        return false;
    const bool backward = event.key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
    return focusNextPrevChild(!backward);
}

void LineDisplay::LinesChanged()
{
    // One pending flush covers all changes made before it runs; Flush clears the flag.
    if (flushQueued_)
        return;
    flushQueued_ = true;
    // Right away after a quiet spell; at most once per frame while a stream
    // of bytes keeps the store changing.
    const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kFrameMs;
    // If 5 ms have passed since the last flush, the wait is kFrameMs - 5; after a full frame or
    // more it is 0. Before the first flush a whole frame counts as passed, so that one is not
    // delayed either.
    flushTimer_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

void LineDisplay::Flush()
{
    flushTimer_.stop();
    flushQueued_ = false;
    sinceFlush_.start();
    const bool scroll = lines_.ScrollRequested();
    lines_.AcknowledgeChanges();
    // The range must be updated before scrolling: a scroll bar cuts its value to its range, so a
    // caret on a newly added last line would otherwise stay below the view.
    UpdateScrollRange();
    if (scroll)
        EnsureCaretVisible();
    viewport()->update();
}

int LineDisplay::LineHeight() const
{
    // At least 1, because the visible line count and the hit test divide by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int LineDisplay::VisibleLineCount() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

int LineDisplay::FirstVisibleLine() const
{
    return verticalScrollBar()->value();
}

void LineDisplay::UpdateScrollRange()
{
    const int visible = VisibleLineCount();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(visible);
    // With 100 lines and 20 visible the range is 0..80, which puts the last line on the bottom
    // row; when all lines fit it is 0..0.
    bar->setRange(0, std::max(0, lines_.Count() - visible));
}

void LineDisplay::EnsureCaretVisible()
{
    const int line = lines_.Caret().line;
    // The lines asked for under the caret come along where they fit.
    const int bottom = std::max(line, std::min(line + lines_.ScrollLinesBelow(), lines_.Count() - 1));
    const int first = FirstVisibleLine();
    const int visible = VisibleLineCount();
    if (line < first)
        verticalScrollBar()->setValue(line);
    else if (bottom >= first + visible)
        verticalScrollBar()->setValue(std::min(line, bottom - visible + 1));
}

std::vector<TextCell> LineDisplay::CellsOf(int line) const
{
    std::vector<TextCell> cells;
    CellsOf(line, cells);
    return cells;
}

void LineDisplay::CellsOf(int line, std::vector<TextCell>& cells) const
{
    // Clearing keeps the vector's capacity, so paintEvent can reuse one buffer from row to row.
    cells.clear();
    lines_.ForEachCell(line, [&cells](const TextCell& cell) { cells.push_back(cell); });
}

QString LineDisplay::PaintedText(const std::vector<TextCell>& cells, int from, int to)
{
    QString text;
    // Both ends are cut to the line, so callers may pass INT_MAX for "to the end" or a column
    // beyond the last cell.
    from = std::clamp(from, 0, static_cast<int>(cells.size()));
    to = std::clamp(to, from, static_cast<int>(cells.size()));
    for (int k = from; k < to; ++k)
        AppendForDisplay(text, cells[static_cast<std::size_t>(k)].character);
    return text;
}

int LineDisplay::ColumnX(int line, int column) const
{
    return kMargin + fontMetrics().horizontalAdvance(PaintedText(CellsOf(line), 0, column));
}

void LineDisplay::SetShowsStyles(bool shows)
{
    if (showsStyles_ == shows)
        return;
    showsStyles_ = shows;
    viewport()->update();
}

// The cells [from, to) of one line in runs of one style, from x on.
void LineDisplay::PaintCells(QPainter& painter, const std::vector<TextCell>& cells, int from, int to, int x,
                             int baseline, const QColor& text)
{
    from = std::clamp(from, 0, static_cast<int>(cells.size()));
    to = std::clamp(to, from, static_cast<int>(cells.size()));
    QFont bold = font();
    bold.setBold(true);
    while (from < to) {
        const std::uint8_t style = showsStyles_ ? cells[static_cast<std::size_t>(from)].style : 0;
        int end = from + 1;
        // Extends the run while the style stays the same: cells styled a, a, b are painted as two
        // runs. With styles switched off each cell counts as style 0, and the whole range becomes
        // one run.
        while (end < to && (showsStyles_ ? cells[static_cast<std::size_t>(end)].style : 0) == style)
            ++end;
        const QString run = PaintedText(cells, from, end);
        painter.setPen((style & kStyleColoured) ? TextColour(style & kStyleColourMask) : text);
        x = PaintRun(painter, (style & kStyleBold) ? bold : font(), x, baseline, run);
        from = end;
    }
    // PaintRun may have left the bold font set, and paintEvent draws the selected text with this
    // painter next.
    painter.setFont(font());
}

// Draws one run of a style as glyphs where the font allows, through the
// text layout otherwise; gives the x after it. Every run advances by the
// display font's widths, bold ones too, so the columns stay where the caret
// and the selection put them.
int LineDisplay::PaintRun(QPainter& painter, const QFont& runFont, int x, int baseline, const QString& run)
{
    painter.setFont(runFont);
    GlyphLine& glyphs = runFont == font() ? plainGlyphs_ : boldGlyphs_;
    // The metrics are those of the plain font even for bold_ runs' glyphs: GlyphLine declines a
    // glyph whose advance differs from them, and the line then goes through drawText below.
    if (!glyphs.Uses(runFont))
        glyphs.Use(runFont, QFontMetricsF(font(), this));
    if (const std::optional<qreal> width = glyphs.Draw(painter, QPointF(x, baseline), run))
        return x + qRound(*width);
    painter.drawText(x, baseline, run);
    return x + fontMetrics().horizontalAdvance(run);
}

TextPos LineDisplay::PositionAt(QPoint point) const
{
    if (lines_.Count() == 0)
        return {};
    const int height = LineHeight();
    // Rows above the viewport are rounded away from zero, so dragging past the top edge reaches
    // earlier lines. With a height of 16, y = -1 gives row -1 and y = -17 gives row -2; plain
    // division would turn -1 into row 0.
    const int row = point.y() >= 0 ? point.y() / height : -((-point.y() + height - 1) / height);
    const int line = std::clamp(FirstVisibleLine() + row, 0, lines_.Count() - 1);
    const QString text = PaintedText(CellsOf(line), 0, INT_MAX);
    const QFontMetrics metrics = fontMetrics();
    int x = kMargin;
    int column = 0;
    for (qsizetype at = 0; at < text.size(); ++column) {
        // A surrogate pair is two units of the string but one cell, so it is measured whole and
        // counts as one column.
        const qsizetype units = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const int advance = metrics.horizontalAdvance(text.mid(at, units));
        // The left half of a character gives the column before it, the right half the one after.
        // With the first character at x = 1 and 8 wide, a click at 4 gives column 0 and a click at
        // 5 gives column 1.
        if (point.x() < x + advance / 2)
            return {line, column};
        x += advance;
        at += units;
    }
    return {line, column};
}

void LineDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(group, QPalette::Base));
    painter.setFont(font());

    const int height = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int first = FirstVisibleLine();
    // The loop includes last, so it covers one row more than fit completely, for the row cut off
    // at the bottom edge. An empty store gives -1 and no rows.
    const int last = std::min(lines_.Count() - 1, first + VisibleLineCount());
    const bool selection = lines_.HasSelection();
    const TextPos from = lines_.SelectionStart();
    const TextPos to = lines_.SelectionEnd();
    const int blankWidth = fontMetrics().horizontalAdvance(QLatin1Char(' '));

    std::vector<TextCell>& cells = paintedCells_;
    for (int i = first; i <= last; ++i) {
        CellsOf(i, cells);
        const int length = static_cast<int>(cells.size());
        const int y = (i - first) * height;
        PaintCells(painter, cells, 0, length, kMargin, y + ascent, pal.color(group, QPalette::Text));
        if (!selection || i < from.line || i > to.line)
            continue;
        const int begin = i == from.line ? from.column : 0;
        const int end = i == to.line ? to.column : length;
        // The widths are measured from the start of the line, as ColumnX does, so the highlight's
        // edges fall where the caret would stand. On selected lines before the last one it extends
        // one blank further, which also makes an empty line visible in the selection.
        const int x0 = kMargin + fontMetrics().horizontalAdvance(PaintedText(cells, 0, begin));
        const int x1 = kMargin + fontMetrics().horizontalAdvance(PaintedText(cells, 0, end))
                       + (i == to.line ? 0 : blankWidth);
        // The highlight covers the text just painted, so the selected cells are drawn a second
        // time, in one colour and without their styles.
        painter.fillRect(QRect(x0, y, x1 - x0, height), pal.color(group, QPalette::Highlight));
        painter.setPen(pal.color(group, QPalette::HighlightedText));
        painter.drawText(x0, y + ascent, PaintedText(cells, begin, end));
    }

    if (!hasFocus() || !isEnabled())
        return;
    const TextPos caret = lines_.Caret();
    // An empty display has its caret on the first row.
    if (caret.line < first || caret.line > std::max(last, 0))
        return;
    const int x = lines_.Count() == 0 ? kMargin : ColumnX(caret.line, caret.column);
    const int y = (caret.line - first) * height;
    painter.fillRect(QRect(x, y, 1, height), pal.color(group, QPalette::Text));
}

void LineDisplay::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void LineDisplay::scrollContentsBy(int, int)
{
    viewport()->update();
}

bool LineDisplay::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is taken here because QWidget's own event handling would use it to move the focus
        // before keyPressEvent saw it.
        if (IsTab(*key)) {
            if (!MoveFocusByTab(*key))
                keyPressEvent(key);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Typed characters go to the handlers before any shortcut, except
        // with Alt alone, which belongs to the menu.
        if (IsWindowKey(*key))
            return QAbstractScrollArea::event(event);
        const bool handlers = keyDown_ || keyPress_;
        // Ctrl together with Alt is not counted as a menu key, since Windows reports AltGr that
        // way and AltGr types characters.
        const bool menuKey = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)
            || (handlers && !key->text().isEmpty() && !menuKey)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // triggering a shortcut.
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LineDisplay::keyPressEvent(QKeyEvent* event)
{
    if (keyDown_) {
        // Qt delivers key events already accepted, so the flag is cleared before each handler
        // runs. A handler that takes the key must accept it; otherwise the key goes on to the next
        // stage, ending with navigation, copying and the final text check.
        event->ignore();
        keyDown_(*event);
        if (event->isAccepted())
            return;
    }
    if (keyPress_ && !event->text().isEmpty()) {
        event->ignore();
        keyPress_(*event);
        if (event->isAccepted())
            return;
    }
    if (HandleNavigation(*event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        event->accept();
        return;
    }
    // Typed text is never inserted; it is taken so it does not travel on.
    if (!event->text().isEmpty() || IsTab(*event)) {
        event->accept();
        return;
    }
    event->ignore();
}

void LineDisplay::MoveCaret(TextPos pos, bool extend)
{
    if (extend)
        lines_.MoveCaretKeepAnchor(pos);
    else
        lines_.SetCaret(pos);
    lines_.ScrollCaretIntoView();
}

bool LineDisplay::HandleNavigation(QKeyEvent& event)
{
    // The code below reads the caret's line for its length, so there has to be one. Returning
    // false lets keyPressEvent try its remaining cases.
    if (lines_.Count() == 0)
        return false;
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    const bool control = event.modifiers() & Qt::ControlModifier;
    TextPos pos = lines_.Caret();
    const int length = static_cast<int>(lines_.Line(pos.line).size());
    switch (event.key()) {
    case Qt::Key_Left:
        if (pos.column > 0)
            --pos.column;
        else if (pos.line > 0)
            pos = {pos.line - 1, static_cast<int>(lines_.Line(pos.line - 1).size())};
        break;
    case Qt::Key_Right:
        if (pos.column < length)
            ++pos.column;
        else if (pos.line < lines_.Count() - 1)
            pos = {pos.line + 1, 0};
        break;
    case Qt::Key_Up:
        --pos.line;
        break;
    case Qt::Key_Down:
        ++pos.line;
        break;
    case Qt::Key_PageUp:
        pos.line -= VisibleLineCount();
        break;
    case Qt::Key_PageDown:
        pos.line += VisibleLineCount();
        break;
    case Qt::Key_Home:
        pos = control ? TextPos{} : TextPos{pos.line, 0};
        break;
    case Qt::Key_End:
        pos = control ? lines_.End() : TextPos{pos.line, length};
        break;
    default:
        return false;
    }
    MoveCaret(pos, extend);
    return true;
}

void LineDisplay::SelectWordAt(TextPos pos)
{
    const std::string_view line = lines_.Line(pos.line);
    // Grows outwards from the position until a blank or the line's end. In "ab cd", column 4
    // selects 3..5; column 2, just behind a word, selects 0..2. Between two blanks the selection
    // stays empty.
    int begin = std::min(pos.column, static_cast<int>(line.size()));
    int end = begin;
    while (begin > 0 && !IsBlank(line[static_cast<std::size_t>(begin - 1)]))
        --begin;
    while (end < static_cast<int>(line.size()) && !IsBlank(line[static_cast<std::size_t>(end)]))
        ++end;
    lines_.SetCaret(pos.line, begin);
    lines_.MoveCaretKeepAnchor({pos.line, end});
}

void LineDisplay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    MoveCaret(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LineDisplay::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Dragging extends from the anchor the press left behind, whether or not Shift is held.
    MoveCaret(PositionAt(event->position().toPoint()), true);
}

void LineDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    OfferPrimarySelection();
}

std::unique_ptr<QMimeData> LineDisplay::PrimarySelectionData() const
{
    const TextPos from = lines_.SelectionStart();
    const TextPos to = lines_.SelectionEnd();
    // Only the two positions are captured here; the text is built from lines_ when the function is
    // called, so a large selection costs nothing at this point.
    return std::make_unique<TextMime>(this, [this, from, to] { return SelectionUtf8(lines_, from, to); });
}

void LineDisplay::OfferPrimarySelection()
{
    // The X11 primary selection, as text views there offer it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the data, hence the release().
    if (clipboard->supportsSelection() && lines_.HasSelection())
        clipboard->setMimeData(PrimarySelectionData().release(), QClipboard::Selection);
}

void LineDisplay::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || lines_.Count() == 0)
        return;
    SelectWordAt(PositionAt(event->position().toPoint()));
    OfferPrimarySelection();
}

QMenu* LineDisplay::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, &LineDisplay::Copy);
    copy->setEnabled(lines_.HasSelection());
    QAction* all = menu->addAction(QStringLiteral("Select All"), this, &LineDisplay::SelectAll);
    all->setEnabled(lines_.Count() > 0);
    return menu;
}

void LineDisplay::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // popup returns while the menu is still open, so the menu cannot live on the stack; this
    // attribute deletes it once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineDisplay::Copy()
{
    if (!lines_.HasSelection())
        return;
    // An installed handler replaces the copying below entirely, but is still called only when
    // something is selected.
    if (copyHandler_) {
        copyHandler_();
        return;
    }
    // Unlike the primary selection, the text is built right away, so later changes to the lines do
    // not alter what was copied.
    QGuiApplication::clipboard()->setMimeData(
        new TextMime(SelectionUtf8(lines_, lines_.SelectionStart(), lines_.SelectionEnd())));
}

void LineDisplay::SelectAll()
{
    lines_.SelectAll();
    OfferPrimarySelection();
}

void LineDisplay::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only while the display has the focus, so gaining or losing it needs a
    // repaint.
    viewport()->update();
}

void LineDisplay::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LineDisplay::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the line height and with it the number of visible lines. The glyph caches
    // need no reset here, because PaintRun compares their font before each use.
    if (event->type() == QEvent::FontChange)
        UpdateScrollRange();
    viewport()->update();
}

QSize LineDisplay::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room for 60 digits by 20 lines, plus both margins, the scroll bar and the frame on either
    // side.
    const int width = 2 * kMargin + metrics.horizontalAdvance(QString(60, QLatin1Char('0')))
                      + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return {width, 20 * LineHeight() + 2 * frameWidth()};
}
