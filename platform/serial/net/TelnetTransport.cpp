/*
 * Moves bytes between a non-blocking TCP socket and its callers, with an epoll set to wait on.
 * Outgoing traffic shares one lock: control bytes the socket will not take wait in txPending_, and
 * both send paths flush that queue first, so bytes leave in the order they were accepted. Data is
 * refused while anything waits there. An overflow of the queue blocks all sending until Open
 * clears the flag.
 */
#include "platform/serial/net/TelnetTransport.h"

#include "platform/serial/net/TelnetCodec.h"

#include <algorithm>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::size_t kWriteChunk = 32 * 1024;

}

TTelnetTransport::~TTelnetTransport() { Close(); }

TSysResult TTelnetTransport::Open(const TNetAddress& address, std::chrono::milliseconds connectTimeout)
{
    // Runs before the lock below because Close takes txMutex_ itself, and that mutex is not
    // recursive.
    Close();
    {
        std::lock_guard lock(txMutex_);
        txPeak_ = 0;
        txOverflowed_ = false;
    }
    TSysResult r = socket_.Connect(address, connectTimeout);
    if (r.Ok())
        r = OpenPollSet();
    // Also releases what OpenPollSet had already stored in the members when a later step of it
    // failed.
    if (!r.Ok())
        Close();
    return r;
}

TSysResult TTelnetTransport::OpenPollSet()
{
    TSysResult r = SysCall("epoll_create1", ::epoll_create1(EPOLL_CLOEXEC));
    if (!r.Ok())
        return r;
    epoll_ = static_cast<int>(r.Value);
    r = SysCall("eventfd", ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!r.Ok())
        return r;
    pendingEvent_ = static_cast<int>(r.Value);
    // Level-triggered: the set stays readable until the socket is read empty and the eventfd's
    // counter is back at 0.
    for (int fd : {socket_.Handle(), pendingEvent_}) {
        struct epoll_event e {};
        e.events = EPOLLIN;
        e.data.fd = fd;
        r = SysCall("epoll_ctl", ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e));
        if (!r.Ok())
            return r;
    }
    return {};
}

void TTelnetTransport::Close()
{
    socket_.Close();
    for (int* fd : {&epoll_, &pendingEvent_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    std::lock_guard lock(txMutex_);
    // Swapping with a temporary frees the memory, which clear() would keep. The peak and the
    // overflow flag outlast Close.
    std::vector<std::uint8_t>().swap(txPending_);
}

TSysResult TTelnetTransport::SendControl(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(txMutex_);
    TSysResult r = FlushLocked();
    if (!r.Ok())
        return r;
    std::size_t sent = 0;
    // Sends directly only when nothing is queued; otherwise these bytes would overtake older ones.
    while (txPending_.empty() && sent < bytes.size()) {
        r = socket_.Send(bytes.data() + sent, bytes.size() - sent);
        if (r.Error == EINTR)
            continue;
        if (r.Error == EAGAIN)
            break;
        if (!r.Ok())
            return r;
        sent += static_cast<std::size_t>(r.Value);
    }
    const std::size_t rest = bytes.size() - sent;
    // With 65000 bytes waiting, 536 more fit exactly (65536); 537 overflow.
    if (txPending_.size() + rest > kSendQueueLimit)
        return OverflowLocked();
    txPending_.insert(txPending_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sent), bytes.end());
    txPeak_ = std::max(txPeak_, txPending_.size());
    return {};
}

TSysResult TTelnetTransport::OverflowLocked()
{
    // Nothing queued is worth keeping for a server that does not read: its
    // memory goes back at once.
    txOverflowed_ = true;
    std::vector<std::uint8_t>().swap(txPending_);
    return SysFailure(kSendQueueStep, ENOBUFS);
}

std::size_t TTelnetTransport::SendQueuePeak()
{
    std::lock_guard lock(txMutex_);
    return txPeak_;
}

TSysResult TTelnetTransport::Flush()
{
    std::lock_guard lock(txMutex_);
    return FlushLocked();
}

TSysResult TTelnetTransport::FlushLocked()
{
    if (txOverflowed_)
        return SysFailure(kSendQueueStep, ENOBUFS);
    while (!txPending_.empty()) {
        const TSysResult r = socket_.Send(txPending_.data(), txPending_.size());
        if (r.Error == EINTR)
            continue;
        // A full socket counts as success, so callers must check txPending_ to learn whether
        // everything went.
        if (r.Error == EAGAIN)
            return {};
        if (!r.Ok())
            return r;
        txPending_.erase(txPending_.begin(), txPending_.begin() + r.Value);
    }
    return {};
}

TSysResult TTelnetTransport::SendData(const std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(txMutex_);
    TSysResult r = FlushLocked();
    if (!r.Ok())
        return r;
    if (!txPending_.empty())
        return SysFailure("send", EAGAIN);
    // Doubling can at most turn these 32 KiB into 64 KiB; a larger count gives a short result and
    // the caller sends the rest.
    const std::size_t take = std::min(count, kWriteChunk);
    txEncoded_.clear();
    for (std::size_t i = 0; i < take; ++i) {
        txEncoded_.push_back(buffer[i]);
        if (buffer[i] == Telnet::Iac)
            txEncoded_.push_back(Telnet::Iac);
    }
    r = socket_.Send(txEncoded_.data(), txEncoded_.size());
    if (!r.Ok())
        return r;
    // Count the source bytes the sent prefix holds; an IAC pair cut in two
    // counts as sent, its second half queued.
    const std::size_t sent = static_cast<std::size_t>(r.Value);
    std::size_t at = 0;
    std::size_t done = 0;
    // For 41 FF 42, encoded as 41 FF FF 42, with 2 bytes sent: at goes 1, then 3, and done ends at
    // 2. Since 3 > 2, one FF is still owed and gets queued.
    while (done < take && at < sent) {
        at += buffer[done] == Telnet::Iac ? 2 : 1;
        ++done;
    }
    if (at > sent) {
        txPending_.push_back(Telnet::Iac);
        txPeak_ = std::max(txPeak_, txPending_.size());
    }
    return {static_cast<long>(done), 0, "send"};
}

void TTelnetTransport::SignalPending(bool on)
{
    // Each write adds 1 to the counter and one read resets it to 0, so a single off undoes any
    // number of ons.
    std::uint64_t value = 1;
    if (on) {
        [[maybe_unused]] const TSysResult r = SysCall("write(eventfd)", ::write(pendingEvent_, &value, sizeof value));
    } else {
        [[maybe_unused]] const TSysResult r = SysCall("read(eventfd)", ::read(pendingEvent_, &value, sizeof value));
    }
}
