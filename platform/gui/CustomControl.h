#pragma once
// TCustomControl: the base of the kit's own controls. A QWidget that owns a
// backing image and a canvas on it. Paint draws into the image when the
// control has been invalidated; drawing between paints goes into the image at
// once; the widget's paint event only copies the image to the screen.
//
// Hooks for descendants: Paint, MouseDown/MouseUp (any button), EnabledChanged
// (after the control's enabled state changed), Resized (after a size change,
// before the repaint) and MessageReceived (a message broadcast among the
// controls of one parent). UI thread only.
#include "platform/gui/Canvas.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

// A message broadcast to the controls that share a parent.
struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    QObject* LParam = nullptr;
    std::intptr_t Result = 0;
};

class TCustomControl : public QWidget {
    Q_OBJECT
public:
    explicit TCustomControl(QWidget* parent);
    ~TCustomControl() override;

    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }
    const QImage& Image() const { return image_; }

    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetWidth(int width) { SetBounds(x(), y(), width, height()); }
    void SetHeight(int height) { SetBounds(x(), y(), width(), height); }
    // Moves and sizes the control; the size hook runs at once, shown or not.
    void SetBounds(int left, int top, int width, int height);

    // The control's own enabled flag (not the one inherited from its parent).
    bool Enabled() const;
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // Marks the whole control for repainting through Paint.
    void Invalidate();
    bool Invalidated() const { return invalidated_; }
    // Runs Paint into the backing image now (no screen needed).
    void PaintNow();

    // Sends the message to every TCustomControl child of this control's parent,
    // this one included, in child order; stops at the first non-zero Result.
    // Returns that Result (0 without a parent).
    std::intptr_t BroadcastToSiblings(TMessage& message);

protected:
    virtual void Paint() {}
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void EnabledChanged() {}
    virtual void Resized() {}
    virtual void MessageReceived(TMessage& message);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SizeChanged();
    void SyncImageSize();

    QImage image_;
    TCanvas canvas_;
    bool invalidated_ = true;
    QSize paintedSize_;
};
