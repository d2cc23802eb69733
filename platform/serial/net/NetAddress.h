#pragma once
// The address part of a network port path: "host:port" after a scheme such
// as "rfc2217://". The host is an IPv4 address, a host name, or an IPv6
// address in brackets ("[::1]:2001", a zone after '%' allowed); the port is
// a decimal number from 1 to 65535. Nothing may follow the port.
//
// Threads: pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

// The schemes of the two kinds of network port.
inline constexpr const char* kRfc2217Scheme = "rfc2217://";
inline constexpr const char* kTcpScheme = "tcp://";
// The step a network device fails with (EINVAL) when its path is malformed.
inline constexpr char kPortAddressStep[] = "port address";

struct TNetAddress {
    std::string Host; // without the brackets of an IPv6 address
    std::string Port; // decimal digits

    friend bool operator==(const TNetAddress&, const TNetAddress&) = default;
};

// The address of "host:port"; nullopt when it is malformed.
std::optional<TNetAddress> ParseNetAddress(std::string_view hostPort);

// The address of path when it starts with scheme; nullopt otherwise or when
// the rest is malformed.
std::optional<TNetAddress> ParseNetPath(std::string_view path, std::string_view scheme);
