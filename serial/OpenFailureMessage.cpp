#include "serial/OpenFailureMessage.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// The step the termios device reports when it refuses the console.
constexpr std::string_view kConsoleCall = "system console";

std::string HolderText(const TDeviceHolder& holder)
{
    if (holder.Pid <= 0)
        return "in use by another program";
    std::string text = "in use by process " + std::to_string(holder.Pid);
    if (!holder.Name.empty())
        text += " (" + holder.Name + ")";
    return text;
}

std::string LowerFirst(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}

std::string OpenFailureReason(const TSysResult& failure, const TDeviceHolder& holder)
{
    const std::string_view call = failure.Call ? failure.Call : "";
    if (call == kConsoleCall)
        return "this is the system console and is never opened";
    if (call == "line settings")
        return "the device refused the line settings";
    if (call == "null-modem" && failure.Error == EBUSY)
        return "this null-modem end is already open in the program";
    if (call == "null-modem" && failure.Error == EINVAL)
        return "name the port at the other end, as in null-modem:COM8";
    switch (failure.Error) {
    case EACCES:
    case EPERM:
        return "permission denied; add your user to the dialout group";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "no such device";
    case EBUSY:
    case EWOULDBLOCK:
        return HolderText(holder);
    case ENOTTY:
        return "not a serial device";
    case EIO:
        return "the device does not answer (unplugged?)";
    default:
        return LowerFirst(std::strerror(failure.Error));
    }
}

std::string OpenFailureSentence(const std::string& portName, const std::string& devicePath,
                                const TSysResult& failure, const TDeviceHolder& holder)
{
    std::string text = portName;
    if (!devicePath.empty() && devicePath != portName)
        text += " (" + devicePath + ")";
    return text + ": " + OpenFailureReason(failure, holder);
}

std::string OpenFailureMessage(const std::string& portName, const std::string& devicePath,
                               const TSysResult& failure, const TDeviceHolder& holder)
{
    std::string text = "Zandrel: cannot open " + OpenFailureSentence(portName, devicePath, failure, holder);
    text += " [";
    if (failure.Call && *failure.Call)
        text += std::string(failure.Call) + ": ";
    return text + std::strerror(failure.Error) + "]";
}
