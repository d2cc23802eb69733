/*
 * Words the failure of a port from the failing step, its errno and the process that holds the
 * device. The reason is sought from the most specific source to the most general: the device
 * kind's view of the path, the device steps, the component steps below, then the errno alone. The
 * window's sentence and both stderr lines go through the same search, so they give the same
 * reason.
 */
#include "serial/OpenFailureMessage.h"

#include "platform/serial/ComPortN.h"
#include "platform/serial/DeviceKinds.h"

#include <cctype>
#include <cstring>

namespace {

// The port component's own step: its sentence is the same whatever the kind.
constexpr TFailureText kComponentFailures[] = {
    {TComPortN::kLineSettingsStep, EINVAL, "the device refused the line settings"},
    {TComPortN::kRateStep, EINVAL, "the device refused the rate"},
    {TComPortN::kRs485Step, ENOTTY, "the driver has no RS-485 mode"},
    {TComPortN::kRs485SettingsStep, EINVAL, "its RS-485 settings in [Ports] cannot be read"},
};

// A pid of 0 or below means that the holder is unknown. A known pid without a name is shown by
// number alone.
std::string HolderText(const TDeviceHolder& holder)
{
    if (holder.Pid <= 0)
        return "in use by another program";
    std::string text = "in use by process " + std::to_string(holder.Pid);
    if (!holder.Name.empty())
        text += " (" + holder.Name + ")";
    return text;
}

// " [step: system text]"
std::string CallText(const TSysResult& failure)
{
    std::string text = " [";
    // Call may be null or empty; the brackets then hold only the system text.
    if (failure.Call && *failure.Call)
        text += std::string(failure.Call) + ": ";
    return text + std::strerror(failure.Error) + "]";
}

std::string LowerFirst(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}

std::string OpenFailureReason(const TSysResult& failure, const TDeviceHolder& holder)
{
    if (const char* reason = DeviceFailureReason(failure))
        return reason;
    if (const TFailureText* text = FindFailureText(kComponentFailures, failure))
        return text->Reason;
    // The errno decides last because its meaning depends on the step: ENOTTY here reads "not a
    // serial device", but at the RS-485 step "the driver has no RS-485 mode".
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
                                const TSysResult& failure, const TDeviceHolder& holder, const std::string& detail)
{
    std::string text = portName;
    if (!devicePath.empty() && devicePath != portName)
        text += " (" + devicePath + ")";
    text += ": ";
    const TDeviceKind& kind = DeviceKindOf(devicePath);
    // A kind may have no PathReason, and an empty answer from one hands the question on to the
    // general search.
    std::string reason = kind.PathReason ? kind.PathReason(devicePath, failure) : std::string();
    if (reason.empty())
        reason = OpenFailureReason(failure, holder);
    text += reason;
    if (!detail.empty())
        text += "; " + detail;
    return text;
}

std::string OpenFailureMessage(const std::string& portName, const std::string& devicePath,
                               const TSysResult& failure, const TDeviceHolder& holder, const std::string& detail)
{
    return "cannot open " + OpenFailureSentence(portName, devicePath, failure, holder, detail) + CallText(failure);
}

std::string DeviceLostMessage(const std::string& portName, const std::string& devicePath, const TSysResult& loss)
{
    return "lost " + OpenFailureSentence(portName, devicePath, loss, {}) + CallText(loss);
}
