#pragma once
// TNotifyEvent: an event handler bound to its object, called with the sender.
// Controls raise it only when it is assigned.
#include <QObject>

#include <functional>

using TNotifyEvent = std::function<void(QObject* sender)>;

// Raises the event when it is assigned.
inline void RaiseNotify(const TNotifyEvent& event, QObject* sender)
{
    if (event)
        event(sender);
}
