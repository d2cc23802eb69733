/*
 * Follows a device path through its links, then looks for its name under /dev/ as a whole word in
 * the kernel's list of active consoles.
 */
#include "platform/serial/SystemConsole.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool ConsoleListed(std::string_view activeList, std::string_view deviceName)
{
    std::istringstream names{std::string(activeList)};
    std::string name;
    while (names >> name) {
        if (name == deviceName)
            return true;
    }
    return false;
}

bool IsSystemConsole(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    const std::string full = resolved;
    if (full.rfind("/dev/", 0) != 0)
        return false;
    std::ifstream file("/sys/class/tty/console/active");
    std::ostringstream text;
    text << file.rdbuf();
    // "/dev/ttyS0" is looked up as "ttyS0"; an unreadable list gives empty text and so false.
    return ConsoleListed(text.str(), full.substr(5));
}
