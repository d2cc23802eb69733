// TTelnetTransport against a plain loopback listener: control bytes go out
// before data, data goes out with IAC doubled, the poll handle turns readable
// for the server's bytes and for data kept aside, a failed open leaves
// nothing open, and a server that does not read cannot grow the send queue
// past its bound.
#include "platform/serial/net/TelnetTransport.h"

#include "tests/support/LoopbackPort.h"
#include "tests/support/RefusedPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWaitMs = 5000;

// A listening socket on 127.0.0.1 and the one connection it accepts;
// receiveBuffer > 0 makes that connection's receive buffer small.
class TListener {
public:
    explicit TListener(int receiveBuffer = 0)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const int port = BindLoopbackPort(listen_);
        if (port != 0 && ::listen(listen_, 1) == 0)
            port_ = port;
    }
    ~TListener()
    {
        for (int fd : {peer_, listen_})
            if (fd >= 0)
                ::close(fd);
    }
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;

    TNetAddress Address() const { return {"127.0.0.1", std::to_string(port_)}; }
    bool Accept()
    {
        peer_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }
    bool Send(const Bytes& bytes)
    {
        return ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until count bytes have come or the wait is over.
    Bytes Read(std::size_t count)
    {
        Bytes got;
        while (got.size() < count) {
            struct pollfd p {peer_, POLLIN, 0};
            if (::poll(&p, 1, kWaitMs) <= 0)
                break;
            std::uint8_t buffer[256];
            const ssize_t n = ::recv(peer_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

private:
    int listen_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

bool Readable(int fd, int timeoutMs)
{
    struct pollfd p {fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

class TelnetTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TSysResult r = transport_.Open(listener_.Address(), std::chrono::seconds(4));
        ASSERT_TRUE(r.Ok()) << r.Call << ": " << r.Error;
        ASSERT_TRUE(listener_.Accept());
    }

    TListener listener_;
    TTelnetTransport transport_;
};

TEST_F(TelnetTransportTest, ControlBytesGoFirstAndDataHasIacDoubled)
{
    ASSERT_TRUE(transport_.SendControl({255, 251, 44}).Ok());
    const Bytes data = {'a', 255, 'b', 255, 255, 0};
    const TSysResult sent = transport_.SendData(data.data(), data.size());
    ASSERT_TRUE(sent.Ok());
    EXPECT_EQ(sent.Value, static_cast<long>(data.size()));
    EXPECT_EQ(listener_.Read(12), (Bytes{255, 251, 44, 'a', 255, 255, 'b', 255, 255, 255, 255, 0}));
}

TEST_F(TelnetTransportTest, ThePollHandleIsReadableForTheServersBytesAndForDataKeptAside)
{
    ASSERT_GE(transport_.PollHandle(), 0);
    EXPECT_FALSE(Readable(transport_.PollHandle(), 0));

    transport_.SignalPending(true);
    EXPECT_TRUE(Readable(transport_.PollHandle(), 0));
    transport_.SignalPending(false);
    EXPECT_FALSE(Readable(transport_.PollHandle(), 0));

    ASSERT_TRUE(listener_.Send({1, 2, 3}));
    EXPECT_TRUE(Readable(transport_.PollHandle(), kWaitMs));
    std::uint8_t buffer[8];
    const TSysResult r = transport_.Receive(buffer, sizeof buffer);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(Bytes(buffer, buffer + r.Value), (Bytes{1, 2, 3}));
    EXPECT_FALSE(Readable(transport_.PollHandle(), 0));
}

TEST_F(TelnetTransportTest, CloseLetsGoOfEverything)
{
    transport_.Close();
    EXPECT_FALSE(transport_.IsOpen());
    EXPECT_EQ(transport_.PollHandle(), -1);
    EXPECT_EQ(listener_.Read(1), Bytes{});   // the server sees the end of the stream
}

TEST(TelnetTransport, AServerThatDoesNotReadFailsItOnceTheSendQueueIsFull)
{
    // 8 MiB of answers owed to a server that reads none of them.
    TListener listener(4096);
    TTelnetTransport transport;
    ASSERT_TRUE(transport.Open(listener.Address(), std::chrono::seconds(4)).Ok());
    ASSERT_TRUE(listener.Accept());
    const Bytes refusals = [] {
        Bytes bytes;
        for (int i = 0; i < 1000; ++i)
            bytes.insert(bytes.end(), {255, 254, static_cast<std::uint8_t>(i)});
        return bytes;
    }();
    TSysResult failed;
    std::size_t sent = 0;
    for (; sent < 8u * 1024 * 1024 && failed.Ok(); sent += refusals.size()) {
        failed = transport.SendControl(refusals);
        ASSERT_LE(transport.SendQueuePeak(), TTelnetTransport::kSendQueueLimit) << "after " << sent;
    }
    ASSERT_FALSE(failed.Ok()) << "8 MiB went into a socket nobody reads";
    EXPECT_STREQ(failed.Call, TTelnetTransport::kSendQueueStep);
    EXPECT_EQ(failed.Error, ENOBUFS);
    EXPECT_GT(transport.SendQueuePeak(), 0u) << "the queue was used before it overflowed";

    // Failed for good: nothing more is queued or sent, data included.
    const std::uint8_t data = 'x';
    for (const TSysResult& r :
         {transport.SendControl({255, 252, 1}), transport.Flush(), transport.SendData(&data, 1)}) {
        EXPECT_STREQ(r.Call, TTelnetTransport::kSendQueueStep);
        EXPECT_EQ(r.Error, ENOBUFS);
    }
    EXPECT_LE(transport.SendQueuePeak(), TTelnetTransport::kSendQueueLimit);

    // A new connection starts afresh.
    transport.Close();
    TListener reading;
    ASSERT_TRUE(transport.Open(reading.Address(), std::chrono::seconds(4)).Ok());
    ASSERT_TRUE(reading.Accept());
    EXPECT_EQ(transport.SendQueuePeak(), 0u);
    ASSERT_TRUE(transport.SendControl({255, 252, 1}).Ok());
    EXPECT_EQ(reading.Read(3), (Bytes{255, 252, 1}));
}

TEST(TelnetTransport, AFailedOpenLeavesNothingOpen)
{
    const TRefusedPort refused;
    ASSERT_NE(refused.Port(), 0);
    TTelnetTransport transport;
    const TSysResult r = transport.Open({"127.0.0.1", std::to_string(refused.Port())}, std::chrono::seconds(4));
    EXPECT_EQ(r.Error, ECONNREFUSED);
    EXPECT_STREQ(r.Call, "connect");
    EXPECT_FALSE(transport.IsOpen());
    EXPECT_EQ(transport.PollHandle(), -1);
}

} // namespace
