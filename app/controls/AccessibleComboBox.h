#pragma once
// The accessibility interface of a combo box that was given an accessible
// name: that name is its name and the current item its value. Qt's own
// interface on Linux names a combo box by its current item (and leaves the
// label to a relation), so two boxes showing "none" read the same. Its child
// is the list of items; its action opens the list.
//
// Threads: UI thread only. Errors: none.
#include <QAccessibleWidget>

class QComboBox;

class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* combo);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* Combo() const;
};
