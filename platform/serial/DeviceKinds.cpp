#include "platform/serial/DeviceKinds.h"

#include "platform/serial/DeviceRouter.h"
#include "platform/serial/TermiosDevice.h"

std::unique_ptr<TComDevice> MakeSystemDevice()
{
    std::vector<TDeviceRouter::TKind> kinds;
    return std::make_unique<TDeviceRouter>(std::move(kinds),
                                           [] { return std::make_unique<TTermiosDevice>(); });
}
