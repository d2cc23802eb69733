#pragma once
// Device events of the tty subsystem from udev's monitor (sent once udev has
// made the device's links, so a stable name exists when Changed runs). The
// monitor's socket is watched by the UI thread's event loop.
//
// Threads: UI thread. Errors: without udev (no daemon, no netlink) it stays
// silent; the program works on, without hot-plug.
#include "platform/ports/PortWatcher.h"

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

class TUdevPortWatcher final : public TPortWatcher {
public:
    TUdevPortWatcher();
    ~TUdevPortWatcher() override;

    // Whether the monitor listens.
    bool Listening() const { return notifier_ != nullptr; }

private:
    void Drain();

    udev* context_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};
