#pragma once
// The system's serial devices through libudev: every device of the tty
// subsystem with hardware behind it. A ttyS* line whose UART type is unknown
// (the kernel makes such lines for every possible legacy port) is left out.
// Stable names come from the links in /dev/serial/by-id; the console is
// found by device number among the system's consoles.
//
// Threads: UI thread. Errors: without udev the list is empty.
#include "platform/ports/PortCatalog.h"

class TUdevPortCatalog final : public TPortCatalog {
public:
    std::vector<TPortEntry> List() override;
};
