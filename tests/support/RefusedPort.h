#pragma once
// A TCP port on 127.0.0.1 that refuses connections for as long as this
// object lives: a socket bound to it that never listens holds it, so no
// other test or server can take it meanwhile (a port that was merely free a
// moment ago may be). 0 when no port could be bound.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TRefusedPort {
public:
    TRefusedPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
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
