/*
 * Moves the focus to a group's checked button when Tab lands on another of its buttons, through
 * one event filter that the group owns and that watches the buttons present when
 * EnterAtSelectedButton is called.
 */
#include "app/controls/RadioGroupFocus.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QPointer>

namespace {

class SelectedButtonFocus : public QObject {
public:
    explicit SelectedButtonFocus(QButtonGroup& group)
        : QObject(&group)
        , group_(&group)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !group_)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus gained by a mouse click must stay on the button clicked.
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        QAbstractButton* selected = group_->checkedButton();
        // setFocus sends the selected button a FocusIn of its own through this filter; selected !=
        // watched ends the chain there.
        if (selected && selected != watched && selected->isEnabled() && selected->isVisible())
            selected->setFocus(reason);
        return false;
    }

private:
    QPointer<QButtonGroup> group_;
};

} // namespace

void EnterAtSelectedButton(QButtonGroup& group)
{
    auto* filter = new SelectedButtonFocus(group);
    for (QAbstractButton* button : group.buttons())
        button->installEventFilter(filter);
}
