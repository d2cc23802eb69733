#pragma once
// Binds a TCP socket to a port on 127.0.0.1 that the system picks, for tests
// that need a server, a refused port or a free port number.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The port fd is now bound to, or 0 when the bind failed (fd < 0 included).
inline int BindLoopbackPort(int fd)
{
    if (fd < 0)
        return 0;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// A port on 127.0.0.1 that was free a moment ago (0 when none could be had).
inline int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int port = BindLoopbackPort(fd);
    if (fd >= 0)
        ::close(fd);
    return port;
}
