#pragma once
// A non-blocking TCP connection to a network port: the name lookup and the
// connect run against one deadline, so a dead or unreachable host makes Open
// fail after at most the given time instead of hanging the caller. Writes
// never raise SIGPIPE. Close lets what was sent last (the output lines
// dropped) reach the server when it still listens, and waits on one that no
// longer answers for a short bounded time only.
//
// Threads: Connect and Close on the owner's thread; Send, Receive and
// WaitWritable may run on different threads at once (the kernel serialises
// them), but each direction is used by one thread at a time.
//
// Errors: the failing call's errno. Connect names its step: "getaddrinfo"
// (ENXIO: the host name is not known; EAGAIN: a temporary failure of the
// name service; ETIMEDOUT: the lookup took too long), "network interface"
// (ENODEV: the zone of an IPv6 address, "fe80::1%eth0", names none the
// machine has), "connect"
// (ECONNREFUSED, EHOSTUNREACH, ENETUNREACH, ETIMEDOUT...). The end of an
// open connection, as Ended words it: kConnectionStep with EPIPE (the server
// closed it) or ECONNRESET (it reset it).
#include "platform/serial/net/NetAddress.h"
#include "platform/system/SysCall.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

class TNetSocket {
public:
    // The steps Connect names (see above).
    static constexpr char kLookupStep[] = "getaddrinfo";
    static constexpr char kConnectStep[] = "connect";
    static constexpr char kInterfaceStep[] = "network interface";
    static constexpr char kConnectionStep[] = "connection";

    // What a Receive's result, or a failed Send's, says of the connection:
    // the end of it (a Receive of 0, a reset, a broken pipe) as
    // kConnectionStep, anything else as it is.
    static TSysResult Ended(const TSysResult& r);

    TNetSocket() = default;
    ~TNetSocket();
    TNetSocket(const TNetSocket&) = delete;
    TNetSocket& operator=(const TNetSocket&) = delete;

    TSysResult Connect(const TNetAddress& address, std::chrono::milliseconds timeout);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }

    // Non-blocking; EAGAIN when nothing is waiting or there is no room.
    // Receive gives 0 when the server has closed the connection.
    TSysResult Send(const std::uint8_t* bytes, std::size_t count);
    TSysResult Receive(std::uint8_t* buffer, std::size_t count);
    // Waits at most timeoutMs for room to send (poll's result) or for input.
    TSysResult WaitWritable(int timeoutMs) const;
    TSysResult WaitReadable(int timeoutMs) const;
    // The number of received bytes waiting to be read.
    std::size_t Queued() const;

private:
    int fd_ = -1;
};
