/*
 * Shows the model's rows in a scrolling list with stamp, source and data columns, and handles
 * selection, copying and following the newest row. Model changes are gathered in pendingFirst_ and
 * applied together by Flush on a timer. Scroll position, selection and painting use shown-row
 * indexes, which ModelRow turns into model indexes when sources are hidden. The vertical scroll
 * bar counts rows, not pixels; being at its maximum means following, and leaving it means holding.
 */
#include "app/monitor/MonitorView.h"

#include "app/monitor/MonitorModel.h"
#include "platform/display/Cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kMargin = 4;
constexpr int kGap = 12;

QString Shown(const std::string& text)
{
    return DecodeCp1252ForDisplay(text);
}

} // namespace

MonitorView::MonitorView(TMonitorModel& model, QWidget* parent)
    : QAbstractScrollArea(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("MonitorView"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(1);
    // One shot per burst: ModelChanged starts the timer again when the next change arrives.
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, [this] { Flush(); });
    model_.OnChanged = [this](std::size_t first) { ModelChanged(first); };
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

MonitorView::~MonitorView()
{
    // The callback captures this view, so it has to go before the view does. The model must still
    // exist at this point.
    model_.OnChanged = nullptr;
}

QColor MonitorView::SourceColour(int source)
{
    // Received dark, sent in a lighter shade of the channel's colour.
    static const QColor kColours[kMonitorSources] = {QColor(0, 0, 160), QColor(0, 120, 200), QColor(150, 0, 0),
                                                     QColor(200, 90, 0)};
    return kColours[source & 3];
}

void MonitorView::SetSourceShown(int source, bool shown)
{
    // One bit per source, set when hidden: source 2 uses bit value 4.
    const unsigned bit = 1u << (source & 3);
    const unsigned hidden = shown ? hidden_ & ~bit : hidden_ | bit;
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    // The selection is held as shown-row indexes, which would point at different rows under the
    // new filter.
    anchor_ = caret_ = kNone;
    // A rebuild from 0 also takes in changes still waiting for the timer, so the pending mark can
    // be dropped; if the timer then fires, Flush finds nothing to do.
    Rebuild(0);
    pendingFirst_ = kNone;
    UpdateRange();
    if (following_)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void MonitorView::SetMode(std::uint8_t mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    // Another mode changes how many lines the rows take, and with it the last scroll position.
    UpdateRange();
    if (following_)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void MonitorView::SetStampFormat(TStampFormat format)
{
    if (format == format_)
        return;
    format_ = format;
    // The stamp doesn't affect row heights, so a repaint is enough.
    viewport()->update();
}

std::size_t MonitorView::Count() const
{
    // With nothing hidden, shown and model indexes are the same and shown_ stays empty, which
    // saves an entry per row.
    return hidden_ == 0 ? model_.Size() : shown_.size();
}

std::size_t MonitorView::ModelRow(std::size_t shown) const
{
    return hidden_ == 0 ? shown : shown_[shown];
}

void MonitorView::ModelChanged(std::size_t first)
{
    // Keeps the earliest changed row of the burst, so that one rebuild covers the whole of it.
    pendingFirst_ = std::min(pendingFirst_, first);
    if (frame_.isActive())
        return;
    // The first change is flushed without delay. Later ones wait for what is left of the frame
    // time: 10 ms after a flush, the timer gets kFrameMs - 10.
    const qint64 since = lastFlush_.isValid() ? lastFlush_.elapsed() : kFrameMs;
    frame_.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

void MonitorView::Rebuild(std::size_t first)
{
    if (hidden_ == 0) {
        shown_.clear();
        shown_.shrink_to_fit();
        return;
    }
    // shown_ is in ascending order, so a binary search finds where to cut. With entries 0, 2, 5, 7
    // and first 5, entries 0 and 2 stay and the model is scanned again from row 5.
    const auto keep = std::lower_bound(shown_.begin(), shown_.end(), first);
    shown_.erase(keep, shown_.end());
    for (std::size_t i = first; i < model_.Size(); ++i) {
        if (SourceShown(model_.Row(i).Source()))
            shown_.push_back(static_cast<std::uint32_t>(i));
    }
}

void MonitorView::Flush()
{
    // Flush is also called directly, by SelectAll and FollowAgain, so a timer still running is
    // cancelled.
    frame_.stop();
    if (pendingFirst_ == kNone)
        return;
    lastFlush_.start();
    const std::size_t before = Count();
    Rebuild(pendingFirst_);
    // Rows went (a clear): the selection and the count of new rows start over.
    if (pendingFirst_ == 0 && Count() < before) {
        anchor_ = caret_ = kNone;
        heldCount_ = std::min(heldCount_, Count());
    }
    pendingFirst_ = kNone;
    UpdateRange();
    if (following_)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    else if (OnHold)
        OnHold();
    viewport()->update();
}

int MonitorView::LineHeight() const
{
    return fontMetrics().height();
}

int MonitorView::RowLines(std::size_t shown) const
{
    const TMonitorRow& row = model_.Row(ModelRow(shown));
    // bytes_ is a buffer shared by several methods and refilled by each, so its content holds only
    // until the next such call.
    model_.RowBytes(row, bytes_);
    return MonitorText::LineCount(row, bytes_, mode_);
}

std::size_t MonitorView::LastTop() const
{
    const std::size_t count = Count();
    if (count == 0)
        return 0;
    const int room = viewport()->height();
    int used = 0;
    // Adds up heights from the last row back until they exceed the viewport. With room 100, line
    // height 20 and ten one-line rows, rows 9 to 5 use 100, row 4 overflows, and the result is 5.
    // A last row taller than the viewport is itself the result.
    for (std::size_t i = count; i-- > 0;) {
        used += RowLines(i) * LineHeight();
        if (used > room)
            return std::min(i + 1, count - 1);
    }
    return 0;
}

int MonitorView::PageRows() const
{
    // One line less than fits, so a page step keeps some context: a height of 400 with lines of 16
    // gives 24. The inner maximum prevents a division by zero, the outer one a step below 1.
    return std::max(1, viewport()->height() / std::max(1, LineHeight()) - 1);
}

void MonitorView::UpdateRange()
{
    // Changing the range can move the bar's value and so call scrollContentsBy; the flag stops
    // that from being taken for the user scrolling away.
    settingRange_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(LastTop(), std::size_t(INT32_MAX))));
    bar->setPageStep(PageRows());
    settingRange_ = false;
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 60;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width() / 2));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

std::size_t MonitorView::TopRow() const
{
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t MonitorView::NewRows() const
{
    if (following_)
        return 0;
    // The growth since the hold began: 130 rows now against 100 then gives 30.
    return Count() > heldCount_ ? Count() - heldCount_ : 0;
}

void MonitorView::Hold(bool holding)
{
    // Returns when the state is already as asked, so heldCount_ keeps the count from the start of
    // the hold while the user scrolls on.
    if (holding == !following_)
        return;
    following_ = !holding;
    heldCount_ = Count();
    if (OnHold)
        OnHold();
}

void MonitorView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (settingRange_)
        return;
    // Scrolling up from the end starts a hold, and reaching the end again, by whatever means,
    // resumes following.
    Hold(verticalScrollBar()->value() < verticalScrollBar()->maximum());
}

void MonitorView::ScrollToRow(std::size_t shown)
{
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(shown, INT32_MAX)));
}

void MonitorView::FollowAgain()
{
    // Pending rows are brought in first, so that the maximum includes them.
    Flush();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Needed as well, because setting the bar to the value it already has triggers no scroll and
    // so wouldn't end the hold.
    Hold(false);
}

std::string MonitorView::StampText(std::size_t shown) const
{
    const TMonitorRow& row = model_.Row(ModelRow(shown));
    // Both reference times come from shown rows, so hiding a source changes the intervals
    // displayed. The first row is its own predecessor and shows a gap of zero.
    const std::int64_t first = Count() > 0 ? model_.Row(ModelRow(0)).MonotonicUs() : 0;
    const std::int64_t previous = shown > 0 ? model_.Row(ModelRow(shown - 1)).MonotonicUs() : row.MonotonicUs();
    return MonitorText::Stamp(row, format_, first, previous);
}

std::string MonitorView::SourceText(std::size_t shown) const
{
    return MonitorText::Source(model_, model_.Row(ModelRow(shown)));
}

std::vector<std::string> MonitorView::DataLines(std::size_t shown) const
{
    const TMonitorRow& row = model_.Row(ModelRow(shown));
    model_.RowBytes(row, bytes_);
    return MonitorText::DataLines(row, bytes_, mode_);
}

std::size_t MonitorView::SelectionFirst() const
{
    // The anchor alone tells whether there is a selection; Select sets or clears it together with
    // the caret.
    return anchor_ == kNone ? kNone : std::min(anchor_, caret_);
}

std::size_t MonitorView::SelectionLast() const
{
    return anchor_ == kNone ? kNone : std::max(anchor_, caret_);
}

void MonitorView::Select(std::size_t anchor, std::size_t caret)
{
    const std::size_t count = Count();
    if (count == 0) {
        anchor_ = caret_ = kNone;
    } else {
        anchor_ = std::min(anchor, count - 1);
        caret_ = std::min(caret, count - 1);
    }
    viewport()->update();
}

void MonitorView::SelectAll()
{
    // Brings in waiting rows first, so they are selected too.
    Flush();
    if (Count() > 0)
        Select(0, Count() - 1);
}

std::string MonitorView::SelectedText() const
{
    std::string text;
    if (anchor_ == kNone)
        return text;
    for (std::size_t i = SelectionFirst(); i <= SelectionLast() && i < Count(); ++i) {
        const TMonitorRow& row = model_.Row(ModelRow(i));
        model_.RowBytes(row, bytes_);
        text += MonitorText::CopyLine(StampText(i), SourceText(i), row, bytes_, mode_);
        text += '\n';
    }
    return text;
}

void MonitorView::Copy()
{
    const std::string text = SelectedText();
    if (text.empty())
        return;
    QGuiApplication::clipboard()->setText(DecodeCp1252(text));
}

void MonitorView::MoveCaret(std::size_t caret, bool extend)
{
    const std::size_t count = Count();
    if (count == 0)
        return;
    caret = std::min(caret, count - 1);
    // Extending keeps the old anchor; otherwise anchor and caret land on the same row and select
    // just that one.
    Select(extend && anchor_ != kNone ? anchor_ : caret, caret);
    // Keep the caret in sight.
    const std::size_t top = TopRow();
    if (caret < top) {
        ScrollToRow(caret);
    } else {
        // Finds the last row that fits entirely, then scrolls by the number of rows missing: with
        // top 10, last whole row 19 and caret 22, the new top is 13.
        int used = 0;
        std::size_t lastWhole = top;
        for (std::size_t i = top; i < count; ++i) {
            used += RowLines(i) * LineHeight();
            if (used > viewport()->height())
                break;
            lastWhole = i;
        }
        if (caret > lastWhole)
            ScrollToRow(TopRow() + (caret - lastWhole));
    }
}

void MonitorView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    const std::size_t count = Count();
    // With no caret yet, the keys start from the top row in sight.
    const std::size_t caret = caret_ == kNone ? TopRow() : caret_;
    const std::size_t page = static_cast<std::size_t>(PageRows());
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCaret(caret > 0 ? caret - 1 : 0, extend);
        return;
    case Qt::Key_Down:
        // The first press selects the top row itself instead of stepping past it.
        MoveCaret(caret_ == kNone ? caret : caret + 1, extend);
        return;
    case Qt::Key_PageUp:
        // Compared before subtracting, because the unsigned result would wrap round below zero.
        MoveCaret(caret > page ? caret - page : 0, extend);
        return;
    case Qt::Key_PageDown:
        // May run past the end; MoveCaret limits it to the last row.
        MoveCaret(caret + page, extend);
        return;
    case Qt::Key_Home:
        MoveCaret(0, extend);
        return;
    case Qt::Key_End:
        if (count > 0)
            MoveCaret(count - 1, extend);
        FollowAgain();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

std::size_t MonitorView::RowAt(int y) const
{
    const std::size_t count = Count();
    int top = 0;
    for (std::size_t i = TopRow(); i < count; ++i) {
        // top now holds the row's lower edge, so the first edge below y identifies the row. A y
        // beneath the last row yields the last row.
        top += RowLines(i) * LineHeight();
        if (y < top)
            return i;
    }
    return count == 0 ? kNone : count - 1;
}

void MonitorView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const std::size_t row = RowAt(event->position().toPoint().y());
    if (row == kNone)
        return;
    // Shift extends from the existing anchor; with no selection, a Shift click acts as a plain
    // one.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0 && anchor_ != kNone;
    Select(extend ? anchor_ : row, row);
}

void MonitorView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || anchor_ == kNone)
        return;
    const int y = event->position().toPoint().y();
    // Dragging above the viewport scrolls up one row per mouse event, and the clamped y then
    // selects the new top row. Below the viewport RowAt simply walks on to rows out of sight.
    if (y < 0 && TopRow() > 0)
        ScrollToRow(TopRow() - 1);
    const std::size_t row = RowAt(std::max(0, y));
    if (row != kNone)
        Select(anchor_, row);
}

void MonitorView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Remembered beforehand, because UpdateRange sets the horizontal range with its guard already
    // off, and a scroll caused by that could start a hold.
    const bool follow = following_;
    UpdateRange();
    if (follow)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void MonitorView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = LineHeight();
    const int x0 = kMargin - horizontalScrollBar()->value();
    // Sized for the microsecond time of day, so that switching formats doesn't move the other
    // columns.
    const int stampWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00.000000")) + kGap;
    int sourceWidth = 0;
    std::uint16_t widestName = 0;
    std::size_t widestLength = 0;
    const std::size_t count = Count();
    const std::size_t top = TopRow();
    int y = 0;
    // The source column fits the widest source in sight.
    for (std::size_t i = top; i < count && y < viewport()->height(); ++i) {
        const std::uint16_t name = model_.Row(ModelRow(i)).Name;
        if (model_.Name(name).size() > widestLength) {
            widestLength = model_.Name(name).size();
            widestName = name;
        }
        y += RowLines(i) * lineHeight;
    }
    if (count > 0)
        sourceWidth =
            metrics.horizontalAdvance(QStringLiteral("2 RX ") + QString::fromStdString(model_.Name(widestName)));
    sourceWidth += kGap;
    y = 0;
    const std::size_t first = SelectionFirst();
    const std::size_t last = SelectionLast();
    for (std::size_t i = top; i < count && y < viewport()->height(); ++i) {
        const std::vector<std::string> lines = DataLines(i);
        const int height = static_cast<int>(lines.size()) * lineHeight;
        const bool selected = first != kNone && i >= first && i <= last;
        if (selected)
            painter.fillRect(QRect(0, y, viewport()->width(), height), palette().color(QPalette::Highlight));
        const QColor colour =
            selected ? palette().color(QPalette::HighlightedText) : SourceColour(model_.Row(ModelRow(i)).Source());
        painter.setPen(colour);
        // drawText takes the baseline, not the top edge, hence the ascent.
        const int baseline = y + metrics.ascent();
        painter.drawText(x0, baseline, QString::fromStdString(StampText(i)));
        painter.drawText(x0 + stampWidth, baseline, QString::fromStdString(SourceText(i)));
        // Stamp and source stand beside the row's first line; further data lines follow beneath it
        // in the data column.
        for (std::size_t line = 0; line < lines.size(); ++line)
            painter.drawText(x0 + stampWidth + sourceWidth, baseline + static_cast<int>(line) * lineHeight,
                             Shown(lines[line]));
        y += height;
    }
}
