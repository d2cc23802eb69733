#pragma once
// The accessibility interface of an LED (TLedCheck): an indicator named by
// its accessible name or else its caption, checkable and read-only, checked
// while it is on; its value reads "on" or "off". An LED is on while lit;
// one whose colour tells its line's state (ShowLineStateByColour) only while
// lit in lime.
//
// Threads: UI thread only. Errors: none.
#include <QAccessibleWidget>

class TLedCheck;

class AccessibleLed : public QAccessibleWidget {
public:
    // The property that marks an LED whose colour tells its line's state.
    static constexpr char kLineStateByColour[] = "lineStateByColour";

    explicit AccessibleLed(TLedCheck* led);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    bool On() const;

private:
    const TLedCheck* Led() const;
};
