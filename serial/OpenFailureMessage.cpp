#include "serial/OpenFailureMessage.h"

#include <cstring>

std::string OpenFailureMessage(const std::string& portName, const std::string& devicePath,
                               const TSysResult& failure, const TDeviceHolder& holder)
{
    std::string text = "Zandrel: cannot open " + portName;
    if (!devicePath.empty() && devicePath != portName)
        text += " (" + devicePath + ")";
    text += ": ";
    if (failure.Call && *failure.Call)
        text += std::string(failure.Call) + ": ";
    text += std::strerror(failure.Error);
    if (failure.Error == EACCES)
        text += "; is the user in the dialout group?";
    if (failure.Error == EBUSY) {
        if (holder.Pid > 0) {
            text += "; held by process " + std::to_string(holder.Pid);
            if (!holder.Name.empty())
                text += " (" + holder.Name + ")";
        } else {
            text += "; in use by another program";
        }
    }
    return text;
}
