#pragma once
// The accessibility interface of a LineDisplay: a multi-line text, read-only
// where the display is, whose Text interface holds the lines in view (the
// whole lines that fit from the first visible one), joined by line feeds and
// decoded as the display draws them. Offsets count within that text: the
// caret and the selection are given where they fall inside it (the caret at
// 0 and no selection otherwise), and setting them moves the display's own.
//
// Threads: UI thread only. Errors: none; offsets outside the text are clamped.
#include <QAccessibleWidget>

#include <vector>

class LineDisplay;
struct TextPos;

class AccessibleLineDisplay : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleLineDisplay(LineDisplay* display);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    using QAccessibleWidget::text;

private:
    // The lines in view: the first one's index and where each starts in the text.
    struct View {
        int firstLine = 0;
        std::vector<int> starts;
        QString text;
    };
    View Visible() const;
    // Offset of pos in the view's text, or -1 outside it.
    static int OffsetOf(const View& view, TextPos pos);
    static TextPos PositionOf(const View& view, int offset);
    LineDisplay* Display() const;
};
