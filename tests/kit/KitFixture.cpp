/*
 * Delivers mouse events, timer ticks and pixel reads to control tests directly, without a screen
 * or a running event loop. Events go through sendEvent, so the widget has handled them when a
 * helper returns.
 */
#include "tests/kit/KitFixture.h"

#include "kit/TickTimer.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(1, 1);
    // Qt counts a pressed button among those held, but no longer counts the one just released.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void SendMousePress(QWidget* widget, Qt::MouseButton button)
{
    SendMouse(widget, QEvent::MouseButtonPress, button);
}

void SendMouseRelease(QWidget* widget, Qt::MouseButton button)
{
    SendMouse(widget, QEvent::MouseButtonRelease, button);
}

void SendClick(QWidget* widget, Qt::MouseButton button)
{
    SendMousePress(widget, button);
    SendMouseRelease(widget, button);
}

void RunTicks(int count)
{
    for (int i = 0; i < count; ++i)
        TickTimerProc();
}

TColor PixelAt(const TCustomControl& control, int x, int y)
{
    return control.Canvas().Pixel(x, y);
}
