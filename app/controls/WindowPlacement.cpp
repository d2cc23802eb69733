/*
 * Centres a window on the primary screen, unless the platform does the placing.
 */
#include "app/controls/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

bool ProgramPlacesWindows()
{
    // A Wayland compositor places every window itself.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen || !ProgramPlacesWindows())
        return;
    // QWidget::move sets the frame's corner, so the centring uses the frame's rectangle, title bar
    // included.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
