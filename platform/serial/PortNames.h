#pragma once
// Mapping of port names such as "COM1" to device paths. A lookup (the user's
// table, e.g. the INI file) is asked first; without an entry, "COMn" is
// /dev/ttyS(n-1), and any other name is used as the path itself.
//
// Threads: any thread; the lookup is called on the caller's thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

using TPortLookup = std::function<std::optional<std::string>(std::string_view portName)>;

std::string ResolvePortName(std::string_view portName, const TPortLookup& lookup);
