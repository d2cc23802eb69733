#pragma once
// QuietScrollBar: a scroll bar that repaints only when what it shows
// changes: the place and size of its handle, and whether it stands at either
// end (the arrow buttons grey out there). A display that grows by a few
// lines a frame moves the handle by less than a pixel most of the time; a
// plain QScrollBar repaints at every change of its range or value. Changes
// are looked at when the event loop next turns, so a range and a value set
// one after the other count once.
//
// Threads: UI thread. Errors: none.
#include <QRect>
#include <QScrollBar>

class QuietScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit QuietScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Repaints asked for by changes of range or value (for measurements).
    int RepaintsAsked() const { return repaints_; }
    // Looks at a change now: repaints when it can be seen.
    void RepaintIfChanged();

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look CurrentLook() const;

    Look painted_;
    bool paintedOnce_ = false;
    bool checkQueued_ = false;
    int repaints_ = 0;
};
