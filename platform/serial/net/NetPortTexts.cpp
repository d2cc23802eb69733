#include "platform/serial/net/NetPortTexts.h"

std::string NetPortNote(std::string_view path, std::string_view scheme, std::string_view what)
{
    const auto address = ParseNetPath(path, scheme);
    if (!address)
        return "malformed network address; expected " + std::string(scheme) + "host:port";
    return std::string(what) + address->Host + ", port " + address->Port;
}
