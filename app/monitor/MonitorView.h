#pragma once
// MonitorView: the rows of a TMonitorModel as a list with three columns
// (stamp, source, data), each source in its own colour; sources can be
// hidden. A row takes as many lines as its data does in the display mode.
// The view scrolls by rows; it paints only the rows in sight: new rows after
// a quiet spell at once, and while rows keep coming at most once per
// kFrameMs (text is dear to draw; a flood of both channels must not slow
// the receive path).
//
// Following: while the last row is in sight the view keeps it there as rows
// come. Scrolled up, it holds its place and counts the rows that came since
// (OnHold); back at the bottom (or with End) it follows again.
//
// Selection: a run of rows, chosen with the mouse (click, Shift+click, drag)
// or the keys (Up, Down, Page Up, Page Down, Home, End; with Shift to
// extend); Ctrl+A selects all, Ctrl+C copies the selection as text, a row a
// line with its stamp and source (MonitorText::CopyLine).
//
// Threads: UI thread only.
#include "app/monitor/MonitorText.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMonitorModel;

class MonitorView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 100;
    static constexpr std::size_t kNone = ~std::size_t{0};

    // The model is not owned and must outlive the view.
    explicit MonitorView(TMonitorModel& model, QWidget* parent = nullptr);
    ~MonitorView() override;

    static QColor SourceColour(int source);

    bool SourceShown(int source) const { return (hidden_ & (1u << source)) == 0; }
    void SetSourceShown(int source, bool shown);
    std::uint8_t Mode() const { return mode_; }
    void SetMode(std::uint8_t mode);
    TStampFormat StampFormat() const { return format_; }
    void SetStampFormat(TStampFormat format);

    // Rows shown (not hidden), and the model's index of one of them.
    std::size_t Count() const;
    std::size_t ModelRow(std::size_t shown) const;
    // The texts a shown row has in the present formats.
    std::string StampText(std::size_t shown) const;
    std::string SourceText(std::size_t shown) const;
    std::vector<std::string> DataLines(std::size_t shown) const;

    std::size_t TopRow() const;
    bool Following() const { return following_; }
    // Rows that came while holding.
    std::size_t NewRows() const;
    void ScrollToRow(std::size_t shown);
    void FollowAgain();

    // The selection as shown rows [first, last]; empty: kNone.
    std::size_t SelectionFirst() const;
    std::size_t SelectionLast() const;
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll();
    // The selection's text (rows joined by LF), and putting it on the clipboard.
    std::string SelectedText() const;
    void Copy();

    // Takes the model's changes now instead of at the next frame.
    void Flush();

    // Holding began or ended, or its count of new rows changed.
    std::function<void()> OnHold;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ModelChanged(std::size_t first);
    void Rebuild(std::size_t first);
    int RowLines(std::size_t shown) const;
    int LineHeight() const;
    // The top row that shows the last rows whole (or the last row alone).
    std::size_t LastTop() const;
    void UpdateRange();
    std::size_t RowAt(int y) const;
    void MoveCaret(std::size_t caret, bool extend);
    int PageRows() const;
    void Hold(bool holding);

    TMonitorModel& model_;
    unsigned hidden_ = 0;
    std::uint8_t mode_ = 0;
    TStampFormat format_ = TStampFormat::TimeOfDayMs;
    // Model rows shown, while a source is hidden.
    std::vector<std::uint32_t> shown_;
    std::size_t pendingFirst_ = kNone;
    QTimer frame_;
    QElapsedTimer lastFlush_;
    bool following_ = true;
    std::size_t heldCount_ = 0; // Count() when holding began
    std::size_t anchor_ = kNone;
    std::size_t caret_ = kNone;
    bool settingRange_ = false;
    mutable std::vector<std::uint8_t> bytes_;
};
