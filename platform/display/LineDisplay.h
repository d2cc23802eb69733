#pragma once
// LineDisplay: a multi-line text view over its own LineStore. It paints only
// the visible lines, coalesces repaints (the store notifies once; the view
// updates at the next turn of the event loop, or, while changes keep coming,
// at most once per frame of kFrameMs), scrolls the caret into view
// when the store asks for it, and has a vertical scroll bar. The user selects
// text with the mouse or the keyboard and copies it (Ctrl+C, or "Copy" and
// "Select All" in the context menu). Lines are shown as their cells (the
// store's own lines as code page 1252 characters); font and colours come from
// the widget's font and palette (Base, Text, Highlight, HighlightedText).
// A display that shows styles draws styled cells in their colour
// (TextColours) and bold; others draw every cell in the text colour.
//
// The view never inserts or deletes text itself. Key handlers, when set, see
// every key press first: keyDown with the event, then keyPress when the event
// carries text. The event reaches them ignored; a handler that accepts it
// consumes it. Unconsumed keys then get the view's own handling: caret
// movement (with Shift to select), Ctrl+C copy, Ctrl+A select all. Tab and
// Shift+Tab are key presses like any other in an editable view (it takes tab
// characters); a read-only view moves the focus on with them. Ctrl+Tab and
// Ctrl+Shift+Tab always move the focus on (forward, backward), and no
// handler sees them. The window keys (SetWindowKeys) go to the window's
// shortcuts before the handlers.
//
// Copy builds the clipboard text at once, in one pass. Where the platform has
// a primary selection (X11), a selection made with the mouse or by Select All
// is offered there lazily: its text is built only when a client asks.
//
// Threads: UI thread only.
#include "platform/display/GlyphLine.h"
#include "platform/display/LineStore.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QMenu;
class QMimeData;
class QPainter;

class LineDisplay : public QAbstractScrollArea, private LineStoreObserver {
    Q_OBJECT

public:
    using KeyHandler = std::function<void(QKeyEvent&)>;

    explicit LineDisplay(QWidget* parent = nullptr);
    ~LineDisplay() override;

    LineStore& Lines() { return lines_; }
    const LineStore& Lines() const { return lines_; }

    bool ReadOnly() const { return lines_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { lines_.SetReadOnly(readOnly); }

    void SetKeyHandlers(KeyHandler keyDown, KeyHandler keyPress);
    // Keys that reach the window's shortcuts even while key handlers are
    // set (without handlers every key but Ctrl+C and Ctrl+A does).
    void SetWindowKeys(QList<QKeySequence> keys);

    // Whether styled cells are drawn in their colours (off at first).
    bool ShowsStyles() const { return showsStyles_; }
    void SetShowsStyles(bool shows);

    // Puts the selected text on the clipboard; does nothing when the
    // selection is empty. With a copy handler set, Copy (Ctrl+C, the
    // context menu) calls it instead.
    void Copy();
    void SetCopyHandler(std::function<void()> copy) { copyHandler_ = std::move(copy); }
    void SelectAll();
    // The primary selection's data for the present selection range: its text
    // is that range of the lines as they are when a client asks for it (the
    // display clamps the range), none once the display is gone.
    std::unique_ptr<QMimeData> PrimarySelectionData() const;
    // Applies pending store changes now (scroll range, caret scrolling,
    // repaint request) instead of at the next turn of the event loop.
    void Flush();

    // First visible line and the number of whole lines that fit.
    int FirstVisibleLine() const;
    int VisibleLineCount() const;
    // Text position under a viewport point (clamped to the text).
    TextPos PositionAt(QPoint viewportPoint) const;
    // The context menu ("Copy", "Select All"), owned by parent.
    QMenu* CreateContextMenu(QWidget* parent);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void LinesChanged() override;
    void UpdateScrollRange();
    void EnsureCaretVisible();
    bool HandleNavigation(QKeyEvent& event);
    bool MoveFocusByTab(const QKeyEvent& event);
    bool IsWindowKey(const QKeyEvent& event) const;
    int LineHeight() const;
    std::vector<TextCell> CellsOf(int line) const;
    void CellsOf(int line, std::vector<TextCell>& cells) const;
    static QString PaintedText(const std::vector<TextCell>& cells, int from, int to);
    int ColumnX(int line, int column) const;
    void PaintCells(QPainter& painter, const std::vector<TextCell>& cells, int from, int to, int x, int baseline,
                    const QColor& text);
    int PaintRun(QPainter& painter, const QFont& font, int x, int baseline, const QString& run);
    void MoveCaret(TextPos pos, bool extend);
    void SelectWordAt(TextPos pos);
    void OfferPrimarySelection();

    LineStore lines_;
    KeyHandler keyDown_;
    KeyHandler keyPress_;
    std::function<void()> copyHandler_;
    QList<QKeySequence> windowKeys_;
    static constexpr int kFrameMs = 16;
    QTimer flushTimer_;
    QElapsedTimer sinceFlush_;
    bool flushQueued_ = false;
    bool showsStyles_ = false;
    // Painting's glyphs of the font and of its bold form.
    GlyphLine plainGlyphs_;
    GlyphLine boldGlyphs_;
    std::vector<TextCell> paintedCells_;
};
