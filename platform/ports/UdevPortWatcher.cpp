/*
 * Ties udev's monitor socket to Qt's event loop. The constructor makes context, monitor and
 * notifier in that order and stops at the first failure, which leaves the notifier unset and
 * Listening false. When the socket turns readable, Drain empties it and raises Changed at most
 * once for the whole batch.
 */
#include "platform/ports/UdevPortWatcher.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <string_view>

TUdevPortWatcher::TUdevPortWatcher()
{
    context_ = udev_new();
    if (!context_)
        return;
    monitor_ = udev_monitor_new_from_netlink(context_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(monitor_) < 0)
        return;
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });
}

TUdevPortWatcher::~TUdevPortWatcher()
{
    // The notifier goes first, because it watches a descriptor the monitor owns.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (context_)
        udev_unref(context_);
}

void TUdevPortWatcher::Drain()
{
    bool any = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        // Other actions, such as "change", are read and dropped without telling the listeners.
        if (action && (std::string_view(action) == "add" || std::string_view(action) == "remove"))
            any = true;
        udev_device_unref(device);
    }
    if (any)
        Changed();
}
