#include "platform/serial/net/NetSocket.h"

#include "platform/serial/OpenWait.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long Close lets the last bytes and the shutdown reach a server.
constexpr auto kCloseWait = std::chrono::milliseconds(200);

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

int LookupErrno(int gaiError)
{
    switch (gaiError) {
    case EAI_AGAIN:
        return EAGAIN;
    case EAI_MEMORY:
        return ENOMEM;
    case EAI_SYSTEM:
        return errno;
    default:
        return ENXIO; // EAI_NONAME, EAI_NODATA, EAI_FAIL, EAI_ADDRFAMILY...
    }
}

// The zone of a link-local address ("fe80::1%eth0") names an interface or
// gives its number; the name lookup would call one it does not know an
// unknown host.
TSysResult CheckZone(const std::string& host)
{
    const std::size_t percent = host.find('%');
    if (percent == std::string::npos)
        return {};
    const std::string zone = host.substr(percent + 1);
    const bool number = !zone.empty() && zone.find_first_not_of("0123456789") == std::string::npos;
    if (number || ::if_nametoindex(zone.c_str()) != 0)
        return {};
    return SysFailure(TNetSocket::kInterfaceStep, ENODEV);
}

struct TAddrInfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using TAddrList = std::unique_ptr<addrinfo, TAddrInfoFree>;

// getaddrinfo cannot be cancelled or given a timeout: it runs on a thread of
// its own, which signals an eventfd when it is done, so the wait is an open
// wait like the others. When it takes too long the caller goes on without it,
// and the thread frees the list it gets late.
struct TLookup {
    TLookup()
        : Signal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~TLookup()
    {
        if (Signal >= 0)
            ::close(Signal);
    }
    std::mutex Mutex;
    const int Signal;
    bool Finished = false;
    bool Abandoned = false;
    int Error = 0;
    int Errno = 0;
    addrinfo* List = nullptr;
};

TSysResult Lookup(const TNetAddress& address, Clock::time_point deadline, TAddrList& list)
{
    auto lookup = std::make_shared<TLookup>();
    if (lookup->Signal < 0)
        return SysFailure("eventfd", errno);
    std::thread([lookup, host = address.Host, port = address.Port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        const int savedErrno = errno;
        std::lock_guard lock(lookup->Mutex);
        if (lookup->Abandoned) {
            if (error == 0)
                ::freeaddrinfo(found);
            return;
        }
        lookup->Error = error;
        lookup->Errno = savedErrno;
        lookup->List = error == 0 ? found : nullptr;
        lookup->Finished = true;
        const std::uint64_t one = 1;
        (void)!::write(lookup->Signal, &one, sizeof one);
    }).detach();
    for (;;) {
        {
            std::lock_guard lock(lookup->Mutex);
            if (lookup->Finished)
                break;
            if (MillisecondsLeft(deadline) == 0) {
                lookup->Abandoned = true;
                return SysFailure(TNetSocket::kLookupStep, ETIMEDOUT);
            }
        }
        if (OpenWaitPoll(lookup->Signal, POLLIN, MillisecondsLeft(deadline)) < 0 && errno != EINTR)
            return SysFailure("poll", errno);
    }
    if (lookup->Error != 0) {
        if (lookup->Error == EAI_SYSTEM)
            errno = lookup->Errno;
        return SysFailure(TNetSocket::kLookupStep, LookupErrno(lookup->Error));
    }
    list.reset(lookup->List);
    return {};
}

TSysResult ConnectOne(const addrinfo& ai, Clock::time_point deadline, int& fd)
{
    TSysResult r =
        SysCall("socket", ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
    if (!r.Ok())
        return r;
    fd = static_cast<int>(r.Value);
    r = SysCall(TNetSocket::kConnectStep, ::connect(fd, ai.ai_addr, ai.ai_addrlen));
    if (!r.Ok() && r.Error != EINPROGRESS)
        return r;
    if (!r.Ok()) {
        const TSysResult polled =
            SysCallRetry("poll", [&] { return OpenWaitPoll(fd, POLLOUT, MillisecondsLeft(deadline)); });
        if (!polled.Ok())
            return polled;
        if (polled.Value == 0)
            return SysFailure(TNetSocket::kConnectStep, ETIMEDOUT);
        int error = 0;
        socklen_t size = sizeof error;
        r = SysCall("getsockopt(SO_ERROR)", ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size));
        if (!r.Ok())
            return r;
        if (error != 0)
            return SysFailure(TNetSocket::kConnectStep, error);
    }
    // Typed bytes go out at once, not gathered for a fuller segment.
    const int one = 1;
    return SysCall("setsockopt(TCP_NODELAY)", ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one));
}

}

TNetSocket::~TNetSocket()
{
    Close();
}

TSysResult TNetSocket::Connect(const TNetAddress& address, std::chrono::milliseconds timeout)
{
    Close();
    const Clock::time_point deadline = Clock::now() + timeout;
    TSysResult r = CheckZone(address.Host);
    if (!r.Ok())
        return r;
    TAddrList list;
    r = Lookup(address, deadline, list);
    if (!r.Ok())
        return r;
    r = SysFailure(kConnectStep, ENXIO);
    for (const addrinfo* ai = list.get(); ai; ai = ai->ai_next) {
        int fd = -1;
        r = ConnectOne(*ai, deadline, fd);
        if (r.Ok()) {
            fd_ = fd;
            return {};
        }
        if (fd >= 0)
            ::close(fd);
        if (r.Error == ETIMEDOUT)
            break;
    }
    return r;
}

void TNetSocket::Close()
{
    if (fd_ < 0)
        return;
    // Closing with unread input would reset the connection and throw away
    // what is still queued for the server, so the input is drained until
    // the server has taken everything or the wait is over.
    ::shutdown(fd_, SHUT_WR);
    const Clock::time_point deadline = Clock::now() + kCloseWait;
    std::uint8_t sink[4096];
    for (;;) {
        while (MillisecondsLeft(deadline) > 0 && ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
        int unsent = 0;
        if (::ioctl(fd_, TIOCOUTQ, &unsent) != 0 || unsent == 0)
            break;
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            break;
        struct pollfd p {
            fd_, POLLIN, 0
        };
        ::poll(&p, 1, std::min(left, 10));
    }
    ::close(fd_);
    fd_ = -1;
}

TSysResult TNetSocket::Send(const std::uint8_t* bytes, std::size_t count)
{
    return SysCall("send", ::send(fd_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT));
}

TSysResult TNetSocket::Receive(std::uint8_t* buffer, std::size_t count)
{
    return SysCall("recv", ::recv(fd_, buffer, count, MSG_DONTWAIT));
}

TSysResult TNetSocket::Ended(const TSysResult& r)
{
    if (r.Ok() && r.Value == 0)
        return SysFailure(kConnectionStep, EPIPE);
    if (r.Error == EPIPE || r.Error == ECONNRESET)
        return SysFailure(kConnectionStep, r.Error);
    return r;
}

TSysResult TNetSocket::WaitWritable(int timeoutMs) const
{
    struct pollfd p {
        fd_, POLLOUT, 0
    };
    return SysCall("poll", ::poll(&p, 1, timeoutMs));
}

TSysResult TNetSocket::WaitReadable(int timeoutMs) const
{
    return SysCall("poll", OpenWaitPoll(fd_, POLLIN, timeoutMs));
}

std::size_t TNetSocket::Queued() const
{
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<std::size_t>(queued);
}
