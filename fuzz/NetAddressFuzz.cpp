// Fuzz target for the network address parser: any text as the part of a
// port path after "rfc2217://". Besides crashes it traps on broken promises:
// an address that parses, written out again (an IPv6 host in brackets),
// parses back to the same host and port, and so does the whole path; the
// port is a number from 1 to 65535 and the host is never empty.
#include "platform/serial/net/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string Format(const TNetAddress& address)
{
    const bool v6 = address.Host.find(':') != std::string::npos;
    return (v6 ? "[" + address.Host + "]" : address.Host) + ":" + address.Port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto address = ParseNetAddress(text);
    const auto path = ParseNetPath(std::string(kRfc2217Scheme) + std::string(text), kRfc2217Scheme);
    Require(address == path);
    Require(!ParseNetPath(std::string(kTcpScheme) + std::string(text), kRfc2217Scheme));
    if (!address)
        return 0;
    Require(!address->Host.empty());
    const unsigned long port = std::stoul(address->Port);
    Require(port >= 1 && port <= 65535);
    const std::string formatted = Format(*address);
    const auto again = ParseNetAddress(formatted);
    Require(again && *again == *address);
    Require(Format(*again) == formatted);
    return 0;
}
