#pragma once
// What the network kinds of port (rfc2217://, tcp://) say alike: the
// sentences of a malformed address, a failed name lookup, a failed
// connect and a lost connection, and the port dialog's note for a mapping to a server.
//
// Threads: constant data and pure functions, any thread.
#include "platform/serial/DeviceKind.h"
#include "platform/serial/net/NetAddress.h"
#include "platform/serial/net/NetSocket.h"

#include <string>
#include <string_view>

inline constexpr std::array kNetPortFailures = {
    TFailureText{kPortAddressStep, EINVAL,
                 "malformed network address; expected host:port, or [address]:port for IPv6"},
    TFailureText{TNetSocket::kLookupStep, ENXIO, "host name not known"},
    TFailureText{TNetSocket::kLookupStep, EAGAIN, "the name service does not answer; try again later"},
    TFailureText{TNetSocket::kLookupStep, ETIMEDOUT, "the host name lookup timed out"},
    TFailureText{TNetSocket::kInterfaceStep, ENODEV, "no such network interface"},
    TFailureText{TNetSocket::kConnectStep, ECONNREFUSED, "connection refused: no server listens on that port"},
    TFailureText{TNetSocket::kConnectStep, ETIMEDOUT, "the host does not answer"},
    TFailureText{TNetSocket::kConnectStep, EHOSTUNREACH, "the host cannot be reached"},
    TFailureText{TNetSocket::kConnectStep, ENETUNREACH, "the host cannot be reached"},
    TFailureText{TNetSocket::kConnectionStep, EPIPE, "the server closed the connection"},
    TFailureText{TNetSocket::kConnectionStep, ECONNRESET, "the server reset the connection"},
};

// The note for path, a path of scheme: what the server is ("raw TCP stream
// to ") followed by "host, port 4001", or what a well-formed path looks like
// when this one is not.
std::string NetPortNote(std::string_view path, std::string_view scheme, std::string_view what);

// The reason for a failure of path that names a part of it (the interface
// of an unknown zone: "no network interface named eth7"); empty for the
// others.
std::string NetPathReason(std::string_view path, const TSysResult& failure);
