/*
 * Reports an LED as a read-only on/off indicator. The checked state and the spoken value both come
 * from On(), so they cannot disagree.
 */
#include "app/controls/AccessibleLed.h"

#include "kit/Tasten.h"
#include "platform/gui/Colors.h"

AccessibleLed::AccessibleLed(TLedCheck* led)
    : QAccessibleWidget(led, QAccessible::Indicator)
{
}

const TLedCheck* AccessibleLed::Led() const
{
    return static_cast<const TLedCheck*>(widget());
}

bool AccessibleLed::On() const
{
    const TLedCheck* led = Led();
    // An unlit LED is off whatever its colour.
    if (!led->Checked())
        return false;
    // An unset property reads as false, so an unmarked LED is on whenever lit; a marked one lit in
    // red is off.
    return !led->property(kLineStateByColour).toBool() || led->LedCol() == clLime;
}

QAccessible::State AccessibleLed::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = On();
    state.readOnly = true;
    return state;
}

QString AccessibleLed::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? Led()->Caption() : widget()->accessibleName();
    case QAccessible::Value:
        return On() ? QStringLiteral("on") : QStringLiteral("off");
    default:
        return QAccessibleWidget::text(t);
    }
}
