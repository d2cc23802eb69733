#pragma once
// A flat button with a picture, optionally latching (a click toggles it
// between up and down; "all up" is allowed, each button being its own group).
// The picture is a strip of one or four frames: up, disabled, being pressed,
// latched down. With one frame Qt derives the disabled look. UI thread only.
#include <QImage>
#include <QToolButton>

class LatchButton : public QToolButton {
    Q_OBJECT
public:
    enum class Latching { No, Yes };

    LatchButton(const QString& caption, const QImage& strip, int frames, Latching latching, QWidget* parent);

    // The frame index the button shows in its current state.
    int ShownFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Frame(int index) const;

    QImage strip_;
    int frames_ = 1;
};
