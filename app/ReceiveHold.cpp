/*
 * Turns holding on and off in the channel's data and announces the change. The held state lives in
 * ChannelData alone; this object keeps just the last text it announced, so a timer tick without
 * new bytes emits nothing. The timer runs only while the display is held.
 */
#include "app/ReceiveHold.h"

#include "app/display/ChannelData.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr int kRefreshMs = 250;

} // namespace

ReceiveHold::ReceiveHold(ChannelData& data, QWidget& display, QObject* parent)
    : QObject(parent)
    , data_(data)
{
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &ReceiveHold::Refresh);
    display.installEventFilter(this);
}

bool ReceiveHold::Held() const
{
    return data_.ReceiveHeld();
}

void ReceiveHold::SetHeld(bool held)
{
    if (Held() == held)
        return;
    data_.SetReceiveHeld(held);
    if (held)
        refresh_.start();
    else
        refresh_.stop();
    // Needs the new state already in the data: on release the text is then empty, which clears the
    // shown count without waiting for a tick.
    Refresh();
    emit HeldChanged(held);
}

QString ReceiveHold::Text() const
{
    if (!Held())
        return {};
    return QStringLiteral("held: %1 new bytes").arg(data_.HeldBytes());
}

void ReceiveHold::Refresh()
{
    const QString text = Text();
    if (text == shown_)
        return;
    shown_ = text;
    emit TextChanged(text);
}

bool ReceiveHold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_ScrollLock) {
        Toggle();
        // The key stops here and does not reach the display.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
