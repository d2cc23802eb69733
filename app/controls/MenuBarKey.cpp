/*
 * Binds F10 to a shortcut, owned by the main window, that opens a menu of its menu bar.
 */
#include "app/controls/MenuBarKey.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

void OpenMenuBarWithF10(QMainWindow& window)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    shortcut->setObjectName(QStringLiteral("MenuBarKey"));
    shortcut->setContext(Qt::WindowShortcut);
    QMenuBar* bar = window.menuBar();
    QObject::connect(shortcut, &QShortcut::activated, bar, [bar] {
        // The actions are walked at each key press, so menus added, hidden or disabled later
        // count; actions without a menu are passed over.
        for (QAction* action : bar->actions()) {
            if (action->menu() && action->isVisible() && action->isEnabled()) {
                bar->setActiveAction(action);
                return;
            }
        }
    });
}
