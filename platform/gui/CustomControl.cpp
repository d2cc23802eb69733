/*
 * Keeps a control's picture in a backing image and repaints it on demand. Invalidate sets a flag
 * and asks Qt for a paint event; paintEvent runs Paint through PaintNow when the flag is set or
 * the image size is stale, then copies the image to the screen. SetBounds and Qt's resize event
 * both end in SizeChanged, which invalidates only after a real change of size.
 */
#include "platform/gui/CustomControl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <vector>

TCustomControl::TCustomControl(QWidget* parent) : QWidget(parent), canvas_(&image_)
{
    // Qt then does not clear the background first, since paintEvent covers the widget with the
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // A hidden widget gets its resize event only when shown; run the hook now
    // so that size rules hold at once. The hook is idempotent.
    SizeChanged();
}

bool TCustomControl::Enabled() const
{
    // isEnabled would also be false under a disabled parent; this attribute is set only when the
    // control itself is disabled.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void TCustomControl::Invalidate()
{
    invalidated_ = true;
    update();
}

void TCustomControl::SyncImageSize()
{
    // At least 1 by 1, because a QPainter cannot draw on a null image.
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (image_.size() == wanted)
        return;
    QImage resized(wanted, QImage::Format_RGB32);
    resized.fill(Qt::black);
    // The old pixels stay at the top left, so what was drawn between paints is not lost by the
    // resize itself.
    if (!image_.isNull()) {
        QPainter copy(&resized);
        copy.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);
}

void TCustomControl::PaintNow()
{
    SyncImageSize();
    // Cleared before Paint, so that an Invalidate called from inside Paint stays set for the next
    // paint event.
    invalidated_ = false;
    Paint();
    update();
}

std::intptr_t TCustomControl::BroadcastToSiblings(TMessage& message)
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return 0;
    // A receiver may change or delete its siblings; walk a guarded snapshot.
    std::vector<QPointer<TCustomControl>> receivers;
    for (QObject* child : parent->children()) {
        if (auto* control = dynamic_cast<TCustomControl*>(child))
            receivers.emplace_back(control);
    }
    for (const auto& receiver : receivers) {
        if (receiver.isNull())
            continue;
        receiver->MessageReceived(message);
        // Result is not reset here, so a message that starts non-zero ends the walk at the first
        // receiver that leaves it so.
        if (message.Result != 0)
            return message.Result;
    }
    return 0;
}

void TCustomControl::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCustomControl::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TCustomControl::MessageReceived(TMessage&) {}

void TCustomControl::paintEvent(QPaintEvent*)
{
    if (invalidated_ || image_.size() != size())
        PaintNow();
    QPainter screen(this);
    screen.drawImage(0, 0, image_);
}

void TCustomControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void TCustomControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SizeChanged();
}

void TCustomControl::SizeChanged()
{
    Resized();
    // Qt repeats a pending resize event for hidden widgets; only a real
    // change of size needs a new layout.
    if (size() == paintedSize_)
        return;
    paintedSize_ = size();
    Invalidate();
}

void TCustomControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        EnabledChanged();
}
