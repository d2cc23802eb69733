/*
 * Words the port dialog's note and the detail of a failure by parsing the path again, so neither
 * needs an open connection.
 */
#include "platform/serial/net/NetPortTexts.h"

#include <cstring>

std::string NetPortNote(std::string_view path, std::string_view scheme, std::string_view what)
{
    const auto address = ParseNetPath(path, scheme);
    if (!address)
        return "malformed network address; expected " + std::string(scheme) + "host:port";
    return std::string(what) + address->Host + ", port " + address->Port;
}

std::string NetPathReason(std::string_view path, const TSysResult& failure)
{
    if (failure.Error != ENODEV || std::strcmp(failure.Call, TNetSocket::kInterfaceStep) != 0)
        return {};
    const std::size_t scheme = path.find("://");
    const auto address = ParseNetAddress(path.substr(scheme == std::string_view::npos ? 0 : scheme + 3));
    const std::size_t percent = address ? address->Host.find('%') : std::string::npos;
    if (percent == std::string::npos)
        return {};
    return "no network interface named " + address->Host.substr(percent + 1);
}
