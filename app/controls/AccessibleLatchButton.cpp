/*
 * Maps a latching button's state and caption to Qt's accessibility calls. State is read from the
 * widget at each query, so nothing is cached here, and both actions end in the same click.
 */
#include "app/controls/AccessibleLatchButton.h"

#include "app/controls/LatchButton.h"

AccessibleLatchButton::AccessibleLatchButton(LatchButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

LatchButton* AccessibleLatchButton::Button() const
{
    return static_cast<LatchButton*>(widget());
}

QAccessible::State AccessibleLatchButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const LatchButton* button = Button();
    state.checkable = button->isCheckable();
    state.checked = button->isChecked();
    state.pressed = button->isDown();
    return state;
}

QString AccessibleLatchButton::text(QAccessible::Text t) const
{
    // An accessible name set on the widget goes before the caption; only without one does the
    // caption serve as the name.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return Button()->text();
    return QAccessibleWidget::text(t);
}

QStringList AccessibleLatchButton::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        names << pressAction();
        // Toggle is listed only for a button that latches, yet doAction takes it for a plain
        // button too, where it is just a press.
        if (Button()->isCheckable())
            names << toggleAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void AccessibleLatchButton::doAction(const QString& actionName)
{
    if (actionName != pressAction() && actionName != toggleAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!widget()->isEnabled())
        return;
    // A click toggles a latching button and then runs its handlers.
    Button()->click();
}
