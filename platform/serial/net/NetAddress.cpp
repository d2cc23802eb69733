/*
 * Splits a network port path into host and port and checks both by their characters alone, with no
 * name lookup. ParseNetPath strips the scheme and hands the rest to ParseNetAddress, which takes a
 * leading bracket as the sign of an IPv6 host.
 */
#include "platform/serial/net/NetAddress.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidPort(std::string_view port)
{
    // The length limit keeps the sum below from overflowing: 99999 gets as far as the range check,
    // while 000080 is refused here.
    if (!IsDigits(port) || port.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : port)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value >= 1 && value <= 65535;
}

// Letters, digits, '-', '.' and '_': host names and IPv4 addresses.
bool ValidHostName(std::string_view host)
{
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
}

// Hex digits, ':' and '.' (an embedded IPv4 address), then an optional zone.
bool ValidIpv6(std::string_view host)
{
    const std::size_t zone = host.find('%');
    const std::string_view address = host.substr(0, zone);
    if (address.find(':') == std::string_view::npos)
        return false;
    const bool addressOk = std::all_of(address.begin(), address.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
    if (!addressOk)
        return false;
    // A '%' with nothing after it fails, as ValidHostName refuses an empty name.
    return zone == std::string_view::npos || ValidHostName(host.substr(zone + 1));
}

}

std::optional<TNetAddress> ParseNetAddress(std::string_view hostPort)
{
    std::string_view host;
    std::string_view port;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        // In "[::1]:2001" close is 4, so the host is "::1" and the port starts at 6.
        if (close == std::string_view::npos || close + 1 >= hostPort.size() || hostPort[close + 1] != ':')
            return std::nullopt;
        host = hostPort.substr(1, close - 1);
        port = hostPort.substr(close + 2);
        if (!ValidIpv6(host))
            return std::nullopt;
    } else {
        // Earlier colons stay in the host, where ValidHostName refuses them: "::1:80" needs
        // brackets.
        const std::size_t colon = hostPort.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
        if (!ValidHostName(host))
            return std::nullopt;
    }
    if (!ValidPort(port))
        return std::nullopt;
    return TNetAddress{std::string(host), std::string(port)};
}

std::optional<TNetAddress> ParseNetPath(std::string_view path, std::string_view scheme)
{
    if (path.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    return ParseNetAddress(path.substr(scheme.size()));
}
