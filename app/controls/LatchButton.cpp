/*
 * Draws a tool button whose picture is one frame of a strip. The constructor sets the first frame
 * as the icon, and a strip of fewer than four frames uses no other. With four or more, paintEvent
 * asks ShownFrame for the state's frame and swaps it into the style option before the style draws
 * the button.
 */
#include "app/controls/LatchButton.h"

#include "app/controls/Pictures.h"

#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

enum Frame { FrameUp = 0, FrameDisabled = 1, FramePressed = 2, FrameDown = 3 };

} // namespace

LatchButton::LatchButton(const QString& caption, const QImage& strip, int frames, Latching latching,
                         QWidget* parent)
    : QToolButton(parent)
    , strip_(strip)
    , frames_(frames > 0 ? frames : 1)
{
    setText(caption);
    setCheckable(latching == Latching::Yes);
    setAutoRaise(true);
    setAutoFillBackground(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::TabFocus);
    // The icon takes the size of one frame, not of the strip: 52 x 13 in four frames gives 13 x
    // 13.
    const QImage first = Frame(FrameUp);
    setIconSize(first.size());
    setIcon(QIcon(QPixmap::fromImage(first)));
}

int LatchButton::ShownFrame() const
{
    if (frames_ < 4)
        return FrameUp;
    // The order ranks the states: a latched button that is disabled or held down shows that state,
    // not FrameDown.
    if (!isEnabled())
        return FrameDisabled;
    if (isDown())
        return FramePressed;
    if (isChecked())
        return FrameDown;
    return FrameUp;
}

QImage LatchButton::Frame(int index) const
{
    return StripFrame(strip_, frames_, index);
}

void LatchButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (frames_ >= 4) {
        // Our own frame for every state: the style must not grey it out again.
        const QPixmap pixmap = QPixmap::fromImage(Frame(ShownFrame()));
        QIcon icon;
        for (auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            icon.addPixmap(pixmap, mode, QIcon::Off);
            icon.addPixmap(pixmap, mode, QIcon::On);
        }
        option.icon = icon;
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
