#pragma once
// The accessibility interface of a LatchButton: a button, checkable when it
// latches, named by its caption. Its "press" and "toggle" actions do what a
// click does, handlers included; a disabled button does nothing.
//
// Threads: UI thread only. Errors: none.
#include <QAccessibleWidget>

class LatchButton;

class AccessibleLatchButton : public QAccessibleWidget {
public:
    explicit AccessibleLatchButton(LatchButton* button);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    LatchButton* Button() const;
};
