// The serial port component on "rfc2217://" ports, against the tests' own
// scripted server: negotiation and its failures, the line settings and
// their answers, output lines and breaks sent, notifications of CTS, DSR
// and breaks, data of every byte value however it is split, loss and close,
// and a hostile server that asks without end and never reads.
#include "platform/serial/net/Rfc2217Device.h"
#include "platform/serial/ComPortN.h"
#include "platform/serial/DeviceKinds.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/LineSettingTable.h"
#include "platform/serial/net/TelnetCodec.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/ScriptedRfc2217Server.h"
#include "tests/support/Waits.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <ranges>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using TServer = TScriptedRfc2217Server;
constexpr std::uint8_t IAC = 255, SB = 250, SE = 240;

// A port with handlers that record what it reports.
struct TPortRig {
    TPortRig()
    {
        port.OnRxChar = [this](std::size_t) {
            std::uint8_t b = 0;
            while (port.Read(&b, 1) == 1)
                received.push_back(b);
        };
        port.OnBreak = [this] { received.push_back('!'), ++breaks; };
        port.OnCTSChange = [this](bool on) { cts.push_back(on); };
        port.OnDSRChange = [this](bool on) { dsr.push_back(on); };
        port.OnDeviceLost = [this] { ++lost; };
    }

    // Opens url; the failure's step and errno when it does not open.
    TSysResult Open(const std::string& url)
    {
        port.SetPort(url);
        try {
            port.Open();
        } catch (const EComPort& e) {
            EXPECT_FALSE(port.Connected());
            EXPECT_EQ(e.Code(), port.LastOpenFailure().Error);
            return port.LastOpenFailure();
        }
        return {};
    }

    bool WaitReceived(std::size_t count)
    {
        return QTest::qWaitFor([&] { return received.size() >= count; }, 5000);
    }

    Bytes received;
    int breaks = 0;
    std::vector<bool> cts;
    std::vector<bool> dsr;
    int lost = 0;
    TComPortN port; // last: its close still reports to the members above
};

// A hostile server on 127.0.0.1: it agrees to the client's options, then
// sends count bytes of option requests (IAC WILL x, IAC DO y, every one owed
// a refusal) and reads nothing, ever; its receive buffer is small.
class TUnreadingServer {
public:
    explicit TUnreadingServer(std::size_t count)
    {
        // Made before the client can connect, so the agreement comes at once.
        constexpr std::uint8_t WILL = 251, DO = 253;
        flood_ = {IAC, DO, 44, IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3};
        const std::size_t agreement = flood_.size();
        flood_.resize(agreement + count / 3 * 3);
        for (std::size_t at = agreement, i = 0; at < flood_.size(); at += 3, ++i) {
            flood_[at] = IAC;
            flood_[at + 1] = i % 2 ? WILL : DO;
            flood_[at + 2] = static_cast<std::uint8_t>(100 + i % 100);
        }
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        const int port = BindLoopbackPort(listen_);
        if (port == 0 || ::listen(listen_, 1) != 0)
            return;
        port_ = port;
        thread_ = std::thread([this] { Run(); });
    }
    ~TUnreadingServer()
    {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR); // ends a waiting accept
        if (thread_.joinable())
            thread_.join();
        ::close(listen_);
    }
    TUnreadingServer(const TUnreadingServer&) = delete;
    TUnreadingServer& operator=(const TUnreadingServer&) = delete;

    bool Ok() const { return port_ != 0; }
    std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

private:
    void Run()
    {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const Bytes& flood = flood_;
        for (std::size_t at = 0; at < flood.size() && !stop_;) {
            struct pollfd p {
                fd, POLLOUT, 0
            };
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::send(fd, flood.data() + at, flood.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                break; // the client has gone
            if (n > 0)
                at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    Bytes flood_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

Bytes AllByteValues()
{
    Bytes all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    return all;
}

Bytes Be32(std::uint32_t v)
{
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

}

static void PrintTo(const TScriptedRfc2217Server::TCommand& c, std::ostream* out)
{
    *out << "{" << int(c.Code) << ":";
    for (std::uint8_t b : c.Value)
        *out << " " << int(b);
    *out << "}";
}

namespace {

std::vector<TServer::TCommand> Controls(const std::vector<TServer::TCommand>& commands)
{
    std::vector<TServer::TCommand> out;
    for (const auto& c : commands)
        if (c.Code == ComPort::SetControl)
            out.push_back(c);
    return out;
}

}

TEST(Rfc2217Port, OpenNegotiatesAppliesTheSettingsAndCloseDropsTheLines)
{
    TServer server;
    ASSERT_TRUE(server.Ok());
    TPortRig rig;
    rig.port.SetBaudRate(br115200);
    rig.port.SetParityBits(prEven);
    rig.port.SetDataBits(dbSeven);
    rig.port.SetStopBits(sbOneStopBit);
    ASSERT_TRUE(rig.Open(server.Url()).Ok()) << rig.port.LastOpenFailure().Call;
    EXPECT_EQ(rig.port.DevicePath(), server.Url());
    EXPECT_EQ(rig.cts, std::vector<bool>{false});
    const std::vector<TServer::TCommand> want = {
        {ComPort::SetModemStateMask, {0x33}},
        {ComPort::SetLineStateMask, {0x10}},
        {ComPort::SetBaudRate, Be32(0)},   // the rate the server ran before
        {ComPort::SetBaudRate, Be32(115200)},
        {ComPort::SetDataSize, {7}},
        {ComPort::SetParity, {3}},
        {ComPort::SetStopSize, {1}},
        {ComPort::SetControl, {ComPort::ControlNoFlow}},
        {ComPort::SetControl, {ComPort::ControlDtrOff}},
        {ComPort::SetControl, {ComPort::ControlRtsOff}},
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Commands().size() >= want.size(); }, 5000));
    auto got = server.Commands();
    // PURGE-DATA comes at the end of the open.
    got.erase(std::remove_if(got.begin(), got.end(), [](const auto& c) { return c.Code == ComPort::PurgeData; }),
              got.end());
    EXPECT_EQ(got, want);

    rig.port.SetRTS(true);
    rig.port.SetDTR(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controls(server.Commands()).size() >= 5; }, 5000));
    rig.port.Close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.Connected(); }, 5000)) << "the connection was not closed";
    const auto controls = Controls(server.Commands());
    const std::vector<TServer::TCommand> tail(controls.end() - 4, controls.end());
    EXPECT_EQ(tail, (std::vector<TServer::TCommand>{{5, {ComPort::ControlRtsOn}},
                                                    {5, {ComPort::ControlDtrOn}},
                                                    {5, {ComPort::ControlDtrOff}},
                                                    {5, {ComPort::ControlRtsOff}}}));
}

TEST(Rfc2217Port, AFailedOpenNamesItsStepAndReason)
{
    struct TCase {
        const char* Name;
        TServer::TBehaviour Behaviour;
        std::string Url; // empty: the server's
        const char* Call;
        int Error;
    };
    const TRefusedPort closed;
    ASSERT_GT(closed.Port(), 0);
    const std::string refused = "rfc2217://127.0.0.1:" + std::to_string(closed.Port());
    TServer::TBehaviour silent;
    silent.AnswerNegotiation = false;
    TServer::TBehaviour noComPort;
    noComPort.Refuse = {Telnet::OptComPort};
    TServer::TBehaviour noBinary;
    noBinary.Refuse = {Telnet::OptBinary};
    TServer::TBehaviour halfAnswered; // takes the com port option, then goes quiet
    halfAnswered.Ignore = {Telnet::OptBinary, Telnet::OptSga};
    TServer::TBehaviour otherRate;
    otherRate.Answer = {{ComPort::SetBaudRate, 9600}};
    TServer::TBehaviour noParity;
    noParity.Answer = {{ComPort::SetParity, 2}};
    TServer::TBehaviour noStopAnswer;
    noStopAnswer.Unanswered = {ComPort::SetStopSize};
    TServer::TBehaviour flowForced;
    flowForced.Answer = {{ComPort::SetControl, 3}};
    const TCase cases[] = {
        {"nothing listens", {}, refused, "connect", ECONNREFUSED},
        {"no port number", {}, "rfc2217://127.0.0.1", "port address", EINVAL},
        {"port out of range", {}, "rfc2217://127.0.0.1:70000", "port address", EINVAL},
        {"zone names no interface", {}, "rfc2217://[fe80::1%nosuchif0]:7000", "network interface", ENODEV},
        {"server refuses the com port option", noComPort, "", "RFC 2217 negotiation", EPROTO},
        {"server refuses binary", noBinary, "", "RFC 2217 negotiation", EPROTO},
        {"server says nothing after the connect", silent, "", "RFC 2217 negotiation", ETIMEDOUT},
        {"server stops answering mid-negotiation", halfAnswered, "", "RFC 2217 negotiation", ETIMEDOUT},
        {"server keeps the rate it ran", otherRate, "", TComPortN::kRateStep, EINVAL},
        {"server has no parity", noParity, "", "SET-PARITY", EINVAL},
        {"server leaves the stop size unanswered", noStopAnswer, "", "SET-STOPSIZE", ETIMEDOUT},
        {"server forces flow control", flowForced, "", "SET-CONTROL", EINVAL},
    };
    for (const TCase& c : cases) {
        TServer server("127.0.0.1", c.Behaviour);
        ASSERT_TRUE(server.Ok());
        TPortRig rig;
        rig.port.SetBaudRate(br57600);
        const TSysResult r = rig.Open(c.Url.empty() ? server.Url() : c.Url);
        EXPECT_STREQ(r.Call, c.Call) << c.Name;
        EXPECT_EQ(r.Error, c.Error) << c.Name;
        EXPECT_FALSE(rig.port.Connected()) << c.Name;
        if (c.Url.empty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !server.Connected(); }, 5000))
                << c.Name << ": left connected";
        }
    }
}

TEST(Rfc2217Port, AnUnknownHostFailsInTheNameLookup)
{
    TPortRig rig;
    const TSysResult r = rig.Open("rfc2217://no-such-host.invalid:2001");
    EXPECT_STREQ(r.Call, "getaddrinfo");
    // Without a name service the lookup cannot tell "unknown" from "down".
    EXPECT_TRUE(r.Error == ENXIO || r.Error == EAGAIN || r.Error == ETIMEDOUT) << r.Error;
}

TEST(Rfc2217Port, IPv6AddressesWork)
{
    TServer server("::1");
    if (!server.Ok())
        GTEST_SKIP() << "no IPv6 loopback";
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok()) << rig.port.LastOpenFailure().Call;
    EXPECT_EQ(rig.port.DevicePath().rfind("rfc2217://[::1]:", 0), 0u);
    rig.port.Close();
    // A zone that names an interface the machine has passes the lookup
    // (the loopback interface has no link-local address to connect to).
    const TSysResult r = rig.Open("rfc2217://[fe80::1%lo]:7000");
    EXPECT_STREQ(r.Call, "connect");
}

TEST(Rfc2217Port, EverySettingChangeReachesTheServerAndARefusalRaises)
{
    TServer::TBehaviour behaviour;
    TServer server("127.0.0.1", behaviour);
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok());
    for (const TBaudRateRow& rate : kBaudRateRows) {
        if (rate.BitsPerSecond == 0)
            continue;
        rig.port.SetBaudRate(rate.Value);
        EXPECT_EQ(server.Last(ComPort::SetBaudRate), Be32(rate.BitsPerSecond)) << int(rate.Value);
    }
    const std::pair<TParityBits, std::uint8_t> parities[] = {
        {prOdd, 2}, {prEven, 3}, {prMark, 4}, {prSpace, 5}, {prNone, 1}};
    for (auto [parity, wire] : parities) {
        rig.port.SetParityBits(parity);
        EXPECT_EQ(server.Last(ComPort::SetParity), Bytes{wire}) << int(parity);
    }
    rig.port.SetStopBits(sbOneStopBit);
    for (const TDataBitsRow& data : std::views::reverse(kDataBitsRows)) {
        rig.port.SetDataBits(data.Value);
        EXPECT_EQ(server.Last(ComPort::SetDataSize), Bytes{std::uint8_t(5 + data.Value)}) << int(data.Value);
    }
    rig.port.SetStopBits(sbOne5StopBits);
    EXPECT_EQ(server.Last(ComPort::SetStopSize), Bytes{3});
    rig.port.SetStopBits(sbOneStopBit);
    rig.port.SetDataBits(dbEight);
    rig.port.SetStopBits(sbTwoStopBits);
    EXPECT_EQ(server.Last(ComPort::SetStopSize), Bytes{2});
    EXPECT_TRUE(rig.port.Connected());
}

// The server's answer to SET-BAUDRATE is the rate the line runs: one a
// little off is the rate asked, one far off is run and told, and the rate
// the server ran before is a refusal (the server answers what its device
// kept), at the open and while open.
TEST(Rfc2217Port, TheServersAnswerIsTheRateTheLineRuns)
{
    TServer::TBehaviour behaviour;
    behaviour.Rates = {{0, 9600}, {3500000, 3000000}, {74880, 74900}, {1500000, 74900}};
    TServer server("127.0.0.1", behaviour);
    TPortRig rig;
    rig.port.SetBitRate(3500000);
    ASSERT_TRUE(rig.Open(server.Url()).Ok()) << rig.port.LastOpenFailure().Call;
    EXPECT_EQ(rig.port.Rate(), (TComPortN::TRateInForce{3500000, 3000000}));
    EXPECT_TRUE(rig.port.RateOff());

    rig.port.SetBitRate(74880);
    EXPECT_EQ(rig.port.Rate(), (TComPortN::TRateInForce{74880, 74900}));
    EXPECT_FALSE(rig.port.RateOff());

    try {
        rig.port.SetBitRate(1500000);
        ADD_FAILURE() << "no failure";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Code(), EINVAL);
    }
    // The port keeps (and asks again for) the rate the line ran.
    EXPECT_EQ(BitsPerSecondOf(rig.port.LineSettings()), 74880u);
    EXPECT_EQ(rig.port.Rate(), (TComPortN::TRateInForce{74880, 74900}));
    EXPECT_TRUE(rig.port.Connected());
    rig.port.Close();

    // At the open, the rate it ran before comes from its answer to 0.
    TServer::TBehaviour keeps;
    keeps.Rates = {{0, 9600}, {256000, 9600}};
    TServer keeping("127.0.0.1", keeps);
    TPortRig other;
    other.port.SetBaudRate(br256000);
    const TSysResult r = other.Open(keeping.Url());
    EXPECT_STREQ(r.Call, TComPortN::kRateStep);
    EXPECT_EQ(other.port.Rate(), (TComPortN::TRateInForce{256000, 9600}));
}

TEST(Rfc2217Port, ASettingTheServerRefusesWhileOpenRaises)
{
    TServer::TBehaviour behaviour;
    behaviour.Answer = {{ComPort::SetDataSize, 8}};
    TServer server("127.0.0.1", behaviour);
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok());
    try {
        rig.port.SetDataBits(dbSeven);
        ADD_FAILURE() << "no failure";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Text(), ComPortText::SetCommState);
        EXPECT_EQ(e.Code(), EINVAL);
    }
    // The port keeps what the server kept, and asks for it again.
    EXPECT_EQ(rig.port.DataBits(), dbEight);
    EXPECT_EQ(server.Last(ComPort::SetDataSize), Bytes{8});
    EXPECT_TRUE(rig.port.Connected());
}

TEST(Rfc2217Port, NotificationsBecomeLineEventsAndBreaks)
{
    TServer server;
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok());
    server.NotifyModemState(ComPort::ModemCts | ComPort::ModemDeltaCts);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.cts.size() == 2; }, 5000));
    EXPECT_EQ(rig.cts, (std::vector<bool>{false, true}));
    EXPECT_TRUE(rig.port.CTS());
    server.NotifyModemState(ComPort::ModemCts | ComPort::ModemDsr | ComPort::ModemDeltaDsr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dsr.size() == 2; }, 5000));
    EXPECT_EQ(rig.dsr, (std::vector<bool>{false, true}));
    server.NotifyModemState(0xFF); // every bit, IAC doubled in the value
    server.NotifyModemState(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.cts.size() == 3 && rig.dsr.size() == 3; }, 5000));
    EXPECT_FALSE(rig.port.CTS());
    EXPECT_FALSE(rig.port.DSR());

    server.Send({'a'});
    ASSERT_TRUE(rig.WaitReceived(1));
    server.NotifyLineState(ComPort::LineBreak);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.breaks == 1; }, 5000));
    server.NotifyLineState(0x60); // transmitter states only: no break
    server.Send({'b'});
    ASSERT_TRUE(rig.WaitReceived(3));
    EXPECT_EQ(rig.received, (Bytes{'a', '!', 'b'}));
    EXPECT_EQ(rig.breaks, 1);
}

TEST(Rfc2217Port, IacRunsAndCommandsSplitAcrossSegmentsDecodeTheSame)
{
    TServer server;
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok());
    server.SendSegments({{'x', IAC},
                         {IAC},
                         {IAC, IAC, IAC},
                         {IAC, 'y', IAC, SB},
                         {44, 106},
                         {0x10, IAC},
                         {SE, IAC},
                         {IAC, IAC, SB, 44, 107, 0x11, IAC},
                         {SE, 'z'}});
    ASSERT_TRUE(rig.WaitReceived(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.cts.size() == 2; }, 5000));
    EXPECT_EQ(rig.received, (Bytes{'x', 0xFF, 0xFF, 0xFF, 'y', '!', 0xFF, 'z'}));
    EXPECT_EQ(rig.breaks, 1);
}

TEST(Rfc2217Port, EveryByteValueGoesBothWays)
{
    TServer server;
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok());
    const Bytes all = AllByteValues();
    EXPECT_EQ(rig.port.Write(all.data(), all.size()), all.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Data().size() >= all.size(); }, 5000));
    EXPECT_EQ(server.Data(), all);

    Bytes wire;
    for (std::uint8_t b : all) {
        wire.push_back(b);
        if (b == IAC)
            wire.push_back(IAC);
    }
    server.Send(wire);
    ASSERT_TRUE(rig.WaitReceived(all.size()));
    EXPECT_EQ(rig.received, all);
}

TEST(Rfc2217Port, OpenDropsWhatTheDeviceHadBeforeThePurgeAndKeepsWhatFollows)
{
    // The server flushes the device when it gets PURGE-DATA and answers
    // after: data ahead of the answer is old. A silent server still opens.
    TServer::TBehaviour answering;
    answering.BeforePurgeAnswer = {'o', 'l', 'd', IAC};
    TServer::TBehaviour silent;
    silent.Unanswered = {ComPort::PurgeData};
    for (const TServer::TBehaviour& behaviour : {answering, silent}) {
        const bool answers = behaviour.Unanswered.empty();
        TServer server("127.0.0.1", behaviour);
        TPortRig rig;
        ASSERT_TRUE(rig.Open(server.Url()).Ok()) << answers;
        server.Send({'n', 'e', 'w'});
        ASSERT_TRUE(rig.WaitReceived(3)) << answers;
        // Anything else from before would come ahead of a byte sent now.
        server.Send({'.'});
        ASSERT_TRUE(rig.WaitReceived(4)) << answers;
        EXPECT_EQ(std::string(rig.received.begin(), rig.received.end()), "new.") << answers;
    }
}

TEST(Rfc2217Port, OutputLinesAndBreaksGoOutAsSetControl)
{
    TServer server;
    TPortRig rig;
    ASSERT_TRUE(rig.Open(server.Url()).Ok());
    // The open's own: no flow control, DTR off, RTS off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controls(server.Commands()).size() >= 3; }, 5000));
    rig.port.SetDTR(true);
    rig.port.SetRTS(true);
    rig.port.SetDTR(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controls(server.Commands()).size() >= 6; }, 5000));
    auto controls = Controls(server.Commands());
    EXPECT_EQ(std::vector<TServer::TCommand>(controls.begin() + 3, controls.end()),
              (std::vector<TServer::TCommand>{
                  {5, {ComPort::ControlDtrOn}}, {5, {ComPort::ControlRtsOn}}, {5, {ComPort::ControlDtrOff}}}));

    // The break is the device's: the component has no operation for it.
    TRfc2217Device device;
    TServer second;
    ASSERT_TRUE(device.Open(second.Url()).Ok());
    EXPECT_TRUE(device.SetBreak(true).Ok());
    EXPECT_TRUE(device.SetBreak(false).Ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controls(second.Commands()).size() >= 2; }, 5000));
    controls = Controls(second.Commands());
    EXPECT_EQ(std::vector<TServer::TCommand>(controls.end() - 2, controls.end()),
              (std::vector<TServer::TCommand>{{5, {ComPort::ControlBreakOn}}, {5, {ComPort::ControlBreakOff}}}));
    device.Close();
}

TEST(Rfc2217Port, AConnectionTheServerEndsIsAVanishedDevice)
{
    for (bool reset : {false, true}) {
        TServer server;
        TPortRig rig;
        ASSERT_TRUE(rig.Open(server.Url()).Ok());
        server.Drop(reset);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.lost > 0; }, 5000)) << reset;
        // Why, as a failed connect would say it.
        const TSysResult loss = rig.port.LastLoss();
        EXPECT_STREQ(loss.Call, TNetSocket::kConnectionStep) << reset;
        EXPECT_EQ(loss.Error, reset ? ECONNRESET : EPIPE) << reset;
        const char* reason = DeviceFailureReason(loss);
        EXPECT_STREQ(reason ? reason : "",
                     reset ? "the server reset the connection" : "the server closed the connection");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.port.Watching(); }, 5000))
            << "the event thread goes on after the loss";
        // The thread has ended: what it queued is all there is.
        ASSERT_TRUE(RunPostedEvents());
        EXPECT_EQ(rig.lost, 1) << reset;
        // The first writes may still go into the socket's buffer.
        const std::uint8_t b = 'q';
        const auto writeFails = [&] {
            try {
                rig.port.Write(&b, 1);
            } catch (const EComPort&) {
                return true;
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(writeFails, 5000)) << reset;
        rig.port.Close();
        EXPECT_FALSE(rig.port.Connected());
    }
}

TEST(Rfc2217Port, AServerThatDoesNotReadWhatItAsksForFailsTheDevice)
{
    TUnreadingServer server(8u * 1024 * 1024);
    ASSERT_TRUE(server.Ok());
    TRfc2217Device device;
    // The open may already see it; else the reads, as the event thread's.
    TSysResult failure = device.Open(server.Url());
    Bytes buffer(64 * 1024);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (failure.Ok() && std::chrono::steady_clock::now() < deadline) {
        struct pollfd p {
            device.PollHandle(), POLLIN, 0
        };
        ::poll(&p, 1, 100);
        const TSysResult r = device.Read(buffer.data(), buffer.size());
        ASSERT_LE(device.SendQueuePeak(), TTelnetTransport::kSendQueueLimit);
        if (r.Error != EAGAIN && r.Error != EINTR && !r.Ok())
            failure = r;
        else
            ASSERT_LE(r.Value, 0) << "the server sent requests only";
    }
    EXPECT_STREQ(failure.Call, TTelnetTransport::kSendQueueStep);
    EXPECT_EQ(failure.Error, ENOBUFS);
    const char* reason = DeviceFailureReason(failure);
    EXPECT_STREQ(reason ? reason : "", "the server does not read what it asks for");
    EXPECT_LE(device.SendQueuePeak(), TTelnetTransport::kSendQueueLimit);
    // Failed for good: a read gives the same again, it does not block or spin.
    const TSysResult again = device.Read(buffer.data(), buffer.size());
    EXPECT_STREQ(again.Call, TTelnetTransport::kSendQueueStep);
    device.Close();
}

TEST(Rfc2217Port, ReadsOfOneOrTwoBytesStillDeliverEverything)
{
    // The event thread's last read of a batch may ask for very little.
    TServer server;
    TRfc2217Device device;
    ASSERT_TRUE(device.Open(server.Url()).Ok());
    server.Send({'a', IAC, IAC, 'b', IAC, SB, 44, 106, 0x10, IAC, SE, 'c'});
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (std::size_t count = 1; got.size() < 8 && std::chrono::steady_clock::now() < deadline; count = 3 - count) {
        std::uint8_t buffer[2] = {};
        const TSysResult r = device.Read(buffer, count);
        if (r.Error == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ASSERT_TRUE(r.Ok()) << r.Call << " " << r.Error;
        ASSERT_LE(static_cast<std::size_t>(r.Value), count);
        got.insert(got.end(), buffer, buffer + r.Value);
    }
    EXPECT_EQ(got, (Bytes{'a', 0xFF, 0xFF, 'b', 0xFF, 0, 0, 'c'}));
    device.Close();
}
