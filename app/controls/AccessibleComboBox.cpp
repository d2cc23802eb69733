/*
 * Presents a combo box to assistive tools as a value with a popup list. State, child and actions
 * all go by the combo's item view: its visibility says whether the list is open, and it is the one
 * child reported.
 */
#include "app/controls/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>

AccessibleComboBox::AccessibleComboBox(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

QComboBox* AccessibleComboBox::Combo() const
{
    return static_cast<QComboBox*>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return Combo()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = true;
    state.expandable = true;
    // The view is visible only while the popup is open, so expanded and collapsed are exact
    // opposites.
    state.expanded = Combo()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

int AccessibleComboBox::childCount() const
{
    return 1;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    if (index != 0)
        return nullptr;
    return QAccessible::queryAccessibleInterface(Combo()->view());
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    return child && child->object() == Combo()->view() ? 0 : -1;
}

QStringList AccessibleComboBox::actionNames() const
{
    QStringList names;
    // A disabled box offers neither action; the inherited ones are still listed.
    if (widget()->isEnabled())
        names << showMenuAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A client may hold action names from before the box was disabled, so the state is tested
    // again here.
    if (!widget()->isEnabled())
        return;
    if (Combo()->view()->isVisible())
        Combo()->hidePopup();
    else
        Combo()->showPopup();
}
