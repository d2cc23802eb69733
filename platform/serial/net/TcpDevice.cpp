#include "platform/serial/net/TcpDevice.h"

#include <algorithm>
#include <vector>

TTcpDevice::TTcpDevice(std::chrono::milliseconds connectTimeout)
    : connectTimeout_(connectTimeout)
{
}

TSysResult TTcpDevice::Open(const std::string& path)
{
    Close();
    const auto address = ParseNetPath(path, kTcpScheme);
    if (!address)
        return SysFailure(kPortAddressStep, EINVAL);
    return socket_.Connect(*address, connectTimeout_);
}

TSysResult TTcpDevice::Purge()
{
    // What is queued now is dropped, as a terminal's input queue would be;
    // what arrives meanwhile stays.
    std::size_t left = socket_.Queued();
    std::vector<std::uint8_t> sink(4096);
    while (left > 0) {
        const TSysResult r = socket_.Receive(sink.data(), std::min(left, sink.size()));
        if (!r.Ok() || r.Value == 0)
            break; // nothing left to discard; a lost connection shows at the next read
        left -= static_cast<std::size_t>(r.Value);
    }
    return {};
}
