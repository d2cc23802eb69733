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

// The steps of a network port (rfc2217:// or tcp://), whose errors mean
// something particular there; empty for other steps.
std::string NetworkReason(std::string_view call, int error)
{
    if (call == "port address")
        return "malformed network address; expected host:port, or [address]:port for IPv6";
    if (call == "getaddrinfo") {
        if (error == ENXIO)
            return "host name not known";
        if (error == EAGAIN)
            return "the name service does not answer; try again later";
        if (error == ETIMEDOUT)
            return "the host name lookup timed out";
        return {};
    }
    if (call == "connect") {
        if (error == ECONNREFUSED)
            return "connection refused: no server listens on that port";
        if (error == ETIMEDOUT)
            return "the host does not answer";
        if (error == EHOSTUNREACH || error == ENETUNREACH)
            return "the host cannot be reached";
        return {};
    }
    if (call == "RFC 2217 negotiation") {
        if (error == EPROTO)
            return "the server refused the RFC 2217 options (is it a raw TCP port?)";
        if (error == ETIMEDOUT)
            return "the server stopped answering during the RFC 2217 negotiation";
        if (error == ECONNRESET)
            return "the server closed the connection (is its serial device there?)";
        return {};
    }
    if (call.substr(0, 4) == "SET-") {
        if (error == EINVAL)
            return "the server refused the line settings";
        if (error == ETIMEDOUT)
            return "the server did not answer the line settings";
    }
    return {};
}

}

std::string OpenFailureReason(const TSysResult& failure, const TDeviceHolder& holder)
{
    const std::string_view call = failure.Call ? failure.Call : "";
    if (call == kConsoleCall)
        return "this is the system console and is never opened";
    if (call == "line settings" || call == "read-back of the line settings")
        return "the device refused the line settings";
    if (call == "null-modem" && failure.Error == EBUSY)
        return "this null-modem end is already open in the program";
    if (call == "null-modem" && failure.Error == EINVAL)
        return "name the port at the other end, as in null-modem:COM8";
    if (std::string network = NetworkReason(call, failure.Error); !network.empty())
        return network;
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
