#pragma once
// Whether a device is the system's console (the kernel's active consoles in
// /sys/class/tty/console/active, e.g. "tty0 ttyS0"). A terminal program must
// not take the console's serial line away from the system.
//
// Threads: any thread.
#include <string>
#include <string_view>

// True when activeList (blank-separated names) holds deviceName.
bool ConsoleListed(std::string_view activeList, std::string_view deviceName);

// True when path (after following links) names one of the active consoles.
bool IsSystemConsole(const std::string& path);
