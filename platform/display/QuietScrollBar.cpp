#include "platform/display/QuietScrollBar.h"

#include <QMetaObject>
#include <QStyle>
#include <QStyleOptionSlider>

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

QuietScrollBar::Look QuietScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    return look;
}

void QuietScrollBar::sliderChange(SliderChange change)
{
    const bool quietKind = change == SliderRangeChange || change == SliderValueChange;
    if (!quietKind || !paintedOnce_) {
        QScrollBar::sliderChange(change);
        return;
    }
    // A range and a value set one after the other (a display that grows
    // and follows its end) are looked at once, when the loop turns.
    if (checkQueued_)
        return;
    checkQueued_ = true;
    QMetaObject::invokeMethod(this, &QuietScrollBar::RepaintIfChanged, Qt::QueuedConnection);
}

void QuietScrollBar::RepaintIfChanged()
{
    checkQueued_ = false;
    if (paintedOnce_ && CurrentLook() == painted_)
        return; // nothing a user could see has changed
    ++repaints_;
    update();
}

void QuietScrollBar::paintEvent(QPaintEvent* event)
{
    painted_ = CurrentLook();
    paintedOnce_ = true;
    QScrollBar::paintEvent(event);
}

void QuietScrollBar::resizeEvent(QResizeEvent* event)
{
    paintedOnce_ = false;
    QScrollBar::resizeEvent(event);
}
