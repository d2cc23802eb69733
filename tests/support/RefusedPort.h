#pragma once
// A TCP port on 127.0.0.1 that refuses connections for as long as this
// object lives: a socket bound to it that never listens holds it, so no
// other test or server can take it meanwhile (a port that was merely free a
// moment ago may be). 0 when no port could be bound.
#include "tests/support/LoopbackPort.h"

#include <sys/socket.h>
#include <unistd.h>

class TRefusedPort {
public:
    TRefusedPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = BindLoopbackPort(fd_);
    }
    ~TRefusedPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TRefusedPort(const TRefusedPort&) = delete;
    TRefusedPort& operator=(const TRefusedPort&) = delete;

    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
