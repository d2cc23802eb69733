#include "platform/serial/DeviceKinds.h"

#include "platform/serial/DeviceRouter.h"
#include "platform/serial/virtual/NullModemDevice.h"
#include "platform/serial/tty/PtyDevice.h"
#include "platform/serial/net/Rfc2217Device.h"
#include "platform/serial/net/TcpDevice.h"
#include "platform/serial/tty/TermiosDevice.h"

std::unique_ptr<TComDevice> MakeSystemDevice()
{
    std::vector<TDeviceRouter::TKind> kinds;
    kinds.push_back({TNullModemDevice::kPrefix, [] { return std::make_unique<TNullModemDevice>(); }});
    kinds.push_back({TPtyDevice::kPath, [] { return std::make_unique<TPtyDevice>(); }});
    kinds.push_back({kTcpScheme, [] { return std::make_unique<TTcpDevice>(); }});
    kinds.push_back({kRfc2217Scheme, [] { return std::make_unique<TRfc2217Device>(); }});
    return std::make_unique<TDeviceRouter>(std::move(kinds),
                                           [] { return std::make_unique<TTermiosDevice>(); });
}
