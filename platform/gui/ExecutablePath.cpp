/*
 * Asks the kernel for the running program's path and cuts it after the last slash: /opt/app/run
 * gives /opt/app/.
 */
#include "platform/gui/ExecutablePath.h"

#include <climits>
#include <unistd.h>

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    const std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}
