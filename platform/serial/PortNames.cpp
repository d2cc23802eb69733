/*
 * Resolves a port name in three steps, each used only when the one before gives nothing.
 */
#include "platform/serial/PortNames.h"

#include <cctype>

namespace {

// n for "COMn" (any letter case, n from 1 to 256), else 0.
int ComNumber(std::string_view name)
{
    // At most three digits follow the letters, so n stays below 1000 and cannot overflow.
    if (name.size() < 4 || name.size() > 6)
        return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        n = n * 10 + (c - '0');
    }
    // COM0 and COM257 give 0 and are then used as paths; COM01 counts as 1.
    return n >= 1 && n <= 256 ? n : 0;
}

}

std::string ResolvePortName(std::string_view portName, const TPortLookup& lookup)
{
    if (lookup) {
        if (auto mapped = lookup(portName); mapped && !mapped->empty())
            return *mapped;
    }
    if (const int n = ComNumber(portName))
        return "/dev/ttyS" + std::to_string(n - 1);
    return std::string(portName);
}
