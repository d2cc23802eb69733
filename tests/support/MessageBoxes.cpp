/*
 * Runs an action with a polling timer beside it. A modal box's own event loop delivers the ticks,
 * so the box is closed and the blocked action goes on.
 */
#include "tests/support/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

SeenBoxes DismissBoxesDuring(const std::function<void()>& action, const QWidget* window)
{
    SeenBoxes seen;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Other modal widgets are left alone, and a box not yet shown waits for a later tick.
        if (box == nullptr || !box->isVisible())
            return;
        ++seen.count;
        seen.text = box->text();
        seen.icon = box->icon();
        seen.windowVisible = window != nullptr && window->isVisible();
        seen.parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    watch.start();
    action();
    watch.stop();
    return seen;
}
