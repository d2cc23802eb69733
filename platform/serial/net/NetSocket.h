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
// name service; ETIMEDOUT: the lookup took too long), "connect"
// (ECONNREFUSED, EHOSTUNREACH, ENETUNREACH, ETIMEDOUT...).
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
