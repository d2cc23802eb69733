#pragma once
// The system's consoles, by device number. A terminal program must not take
// the console's serial line away from the system (set it raw, flush it), and
// a name proves nothing: /dev/console, /dev/tty, a symlink or a second device
// node all reach the same line. So a device is compared by its numbers with
// every console the kernel names: the active consoles in
// /sys/class/tty/console/active (each name's numbers in
// /sys/class/tty/<name>/dev), the numbers listed in /proc/consoles, and the
// aliases /dev/tty (5:0) and /dev/console (5:1).
//
// Threads: any thread.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

using TDeviceNumbers = std::vector<dev_t>;

// "4:64" (surrounding blanks allowed) as a device number.
std::optional<dev_t> ParseDeviceNumber(std::string_view text);

// The numbers in the last column of /proc/consoles' text.
TDeviceNumbers ParseProcConsoles(std::string_view text);

// The consoles of this system; the folder and file are seams for tests.
TDeviceNumbers SystemConsoleDevices(const std::string& sysTtyFolder = "/sys/class/tty",
                                    const std::string& procConsoles = "/proc/consoles");

bool IsConsoleDevice(dev_t device, const TDeviceNumbers& consoles);
