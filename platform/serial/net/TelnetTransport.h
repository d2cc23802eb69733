#pragma once
// The byte stream under an RFC 2217 port (TRfc2217Device): the TCP
// connection, the poll handle the port's event thread waits on, and the
// queue of control bytes for the server. It knows Telnet only as far as the
// data's IAC doubling; what the bytes say is the device's business.
//
// The poll handle is an epoll set of the socket and an eventfd: it turns
// readable when the server has sent something, and while SignalPending has
// marked data that the device read off the socket on another thread and
// keeps for its reader. Control bytes (negotiations, Com Port commands) wait
// in the send queue until the socket takes them, so none is cut short;
// SendData sends data with every IAC doubled, and only once the queue is
// empty. The queue holds kSendQueueLimit bytes at most: a server that leaves
// more than that unread while it goes on asking (every request it sends is
// owed an answer) does not read what it asks for, and the transport fails
// for good, its queue emptied.
//
// Threads: Open and Close on the owner's thread while no other thread uses
// the transport. SendControl, Flush and SendData on any thread: one lock
// guards the send queue, and a caller may hold a lock of its own while it
// calls them. Receive and Queued by one thread at a time, which the caller
// arranges; WaitReadable, WaitWritable and SignalPending on any thread.
//
// Errors: the failing call's errno, as TNetSocket. Open names "epoll_create1",
// "eventfd" or "epoll_ctl" when the poll set cannot be made. SendData gives
// EAGAIN ("send") while control bytes still wait. SendControl, Flush and
// SendData give kSendQueueStep ENOBUFS once the queue would have passed its
// bound, until the next Open.
#include "platform/serial/net/NetAddress.h"
#include "platform/serial/net/NetSocket.h"
#include "platform/system/SysCall.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class TTelnetTransport {
public:
    // The most control bytes the send queue holds.
    static constexpr std::size_t kSendQueueLimit = 64 * 1024;
    // The step of the failure when the server does not take them.
    static constexpr char kSendQueueStep[] = "send queue";

    TTelnetTransport() = default;
    ~TTelnetTransport();
    TTelnetTransport(const TTelnetTransport&) = delete;
    TTelnetTransport& operator=(const TTelnetTransport&) = delete;

    // Connects (TNetSocket::Connect) and makes the poll set; closed again
    // when either fails.
    TSysResult Open(const TNetAddress& address, std::chrono::milliseconds connectTimeout);
    // Lets what was sent last reach the server (TNetSocket::Close), closes the
    // poll set and drops what the send queue still holds.
    void Close();

    bool IsOpen() const { return socket_.IsOpen(); }
    int PollHandle() const { return epoll_; }

    // Sends what the socket takes now and queues the rest behind what waits.
    TSysResult SendControl(const std::vector<std::uint8_t>& bytes);
    // Sends what the queue holds, as far as the socket takes it now.
    TSysResult Flush();
    // Sends up to count data bytes, IAC doubled, behind the queue; gives how
    // many of them went. An IAC pair cut in two counts as sent, its second
    // half queued.
    TSysResult SendData(const std::uint8_t* buffer, std::size_t count);
    TSysResult WaitWritable(int timeoutMs) const { return socket_.WaitWritable(timeoutMs); }

    // As TNetSocket: non-blocking, 0 once the server has closed.
    TSysResult Receive(std::uint8_t* buffer, std::size_t count) { return socket_.Receive(buffer, count); }
    TSysResult WaitReadable(int timeoutMs) const { return socket_.WaitReadable(timeoutMs); }
    std::size_t Queued() const { return socket_.Queued(); }

    // Turns the poll handle readable for data kept aside (on), or no longer
    // (off, once that data has been taken).
    void SignalPending(bool on);

    // The most the send queue has held since Open.
    std::size_t SendQueuePeak();

private:
    TSysResult OpenPollSet();
    TSysResult FlushLocked();   // txMutex_ held
    TSysResult OverflowLocked(); // txMutex_ held

    TNetSocket socket_;
    int epoll_ = -1;
    int pendingEvent_ = -1;

    std::mutex txMutex_;
    std::vector<std::uint8_t> txPending_;
    std::vector<std::uint8_t> txEncoded_;
    std::size_t txPeak_ = 0;
    bool txOverflowed_ = false;
};
