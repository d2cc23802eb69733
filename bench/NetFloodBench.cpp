// Receive throughput of network ports with the window open, against a plain
// TCP reader of the same ser2net port in the same run.
//
//   NetFloodBench                    64 MiB flood per port kind
//   NetFloodBench --flood-mib=N      N MiB instead
//
// A ser2net of the benchmark's own (the tests' harness) serves a
// pseudo-terminal behind an RFC 2217 accepter and another behind a raw TCP
// one, tuned for throughput (no character delay, 64 KiB buffers). For each
// kind:
//   Window: the program's windows as at start-up, channel 1 in HEX and
//   connected through its connect button to "rfc2217://..." or "tcp://..."
//   (COM1 mapped to it); a writer thread floods the pseudo-terminal's
//   master, the UI thread only runs its event loop, a 10 ms timer on it
//   measures how late it runs.
//   Plain: a blocking read() loop on a TCP socket to the same accepter, same
//   flood (RFC 2217: the reader negotiates nothing and counts the bytes as
//   sent, FF doubled).
// Counters: rx_MiBps (until the last byte is in the received-data buffer),
// plain_MiBps, ratio, cpu_s (process CPU over the window run), timer_max_ms
// (the longest gap between two timer runs, minus 10). A mismatch of the
// received bytes fails the run.
#include "app/ChannelPanel.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "app/ZandrelWindows.h"
#include "bench/BenchmarkMain.h"
#include "bench/FloodSupport.h"
#include "kit/Korvane.h"
#include "serial/FSerPort.h"
#include "tests/support/Ser2Net.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using flood::Clock;

std::size_t gFloodMiB = 64;

// Ser2net's defaults wait after each character and read 64 bytes at a time.
constexpr const char* kFastServer = "      chardelay: false\n"
                                    "      dev-to-net-bufsize: 65536\n"
                                    "      net-to-dev-bufsize: 65536\n";

// Runs the event loop until done() or the limit; false at the limit.
template <typename Done>
bool RunUntil(Done done, std::chrono::seconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

bool SameBytes(const ByteChunks& received, const std::vector<std::uint8_t>& sent)
{
    std::vector<std::uint8_t> got;
    got.reserve(received.Size());
    received.ForEachBlock([&](const std::uint8_t* bytes, std::size_t n) { got.insert(got.end(), bytes, bytes + n); });
    return got == sent;
}

struct TWindowResult {
    double Seconds = 0;
    double Cpu = 0;
    double TimerMaxMs = 0;
    std::string Error;
};

TWindowResult WindowRun(const std::string& url, const flood::TPseudoTerminal& pty,
                        const std::vector<std::uint8_t>& data)
{
    TWindowResult result;
    auto windows = std::make_unique<ZandrelWindows>();
    TTermMain* window = &windows->Main();
    TSerForm* form = &windows->Ports();
    window->SetCommandLine({});
    form->SetPortLookup([url](std::string_view name) -> std::optional<std::string> {
        if (name == "COM1")
            return url;
        return std::nullopt;
    });
    if (!RunUntil([&] { return !window->FirstPaint(); }, std::chrono::seconds(10))) {
        result.Error = "the window was never painted";
        return result;
    }
    ChannelPanel& channel = window->Channel(1);
    channel.SelectMode(1);
    channel.Controls().PortCombo->setCurrentIndex(0);
    channel.Controls().ComPortBtn->click();
    if (!form->ComPort1.Connected()) {
        result.Error = "channel 1 did not connect to " + url;
        return result;
    }
    if (!TSer2Net::DeviceOpen(pty.Master(), [&] {
            form->SendByte(1, 'x');
            QCoreApplication::processEvents();
        })) {
        result.Error = "ser2net did not pass a byte to its device";
        return result;
    }
    const ByteChunks& received = channel.Data().Received();
    Clock::time_point lastTick = Clock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        result.TimerMaxMs = std::max(result.TimerMaxMs, flood::Milliseconds(now - lastTick) - 10);
        lastTick = now;
    });
    const double cpu0 = flood::CpuSeconds();
    const Clock::time_point start = Clock::now();
    lastTick = start;
    ticker.start(10);
    bool arrived = false;
    {
        flood::TWriter writer(pty.Master(), data);
        arrived = RunUntil([&] { return received.Size() >= data.size(); },
                           std::chrono::seconds(30 + static_cast<int>(gFloodMiB)));
        result.Seconds = flood::Seconds(Clock::now() - start);
        result.Cpu = flood::CpuSeconds() - cpu0;
        ticker.stop();
        if (!arrived)
            form->ClosePort(1);   // unblocks the writer
    }
    if (!arrived) {
        result.Error = "only " + std::to_string(received.Size()) + " of " + std::to_string(data.size()) + " bytes";
        std::vector<std::uint8_t> got;
        received.ForEachBlock([&](const std::uint8_t* b, std::size_t n) { got.insert(got.end(), b, b + n); });
        std::size_t same = 0;
        while (same < got.size() && got[same] == data[same])
            ++same;
        result.Error += ", the first " + std::to_string(same) + " as sent";
    }
    else if (!SameBytes(received, data))
        result.Error = "the received bytes differ from those sent";
    channel.Controls().ComPortBtn->click();
    return result;
}

// A blocking read() loop on a TCP connection to 127.0.0.1:port.
flood::TPlainResult PlainTcpRead(int port, const flood::TPseudoTerminal& pty, const std::vector<std::uint8_t>& data,
                                 std::size_t expected)
{
    flood::TPlainResult result;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // The window's connection may still be closing on the server's side.
    bool connected = false;
    for (int attempt = 0; attempt < 50 && !connected; ++attempt) {
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (!connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!connected) {
        ::close(fd);
        return result;
    }
    const std::uint8_t probe = 'x';
    if (!TSer2Net::DeviceOpen(pty.Master(), [&] { [[maybe_unused]] const ssize_t n = ::write(fd, &probe, 1); })) {
        ::close(fd);
        return result;
    }
    std::vector<std::uint8_t> buffer(flood::kPlainReadBytes);
    const double cpu0 = flood::CpuSeconds();
    const Clock::time_point start = Clock::now();
    std::size_t got = 0;
    {
        flood::TWriter writer(pty.Master(), data);
        while (got < expected) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        result.Seconds = flood::Seconds(Clock::now() - start);
        result.CpuSeconds = flood::CpuSeconds() - cpu0;
    }
    result.Ok = got >= expected;
    ::close(fd);
    return result;
}

void NetFlood(benchmark::State& state, bool rfc2217)
{
    flood::TPseudoTerminal rfcPty;
    flood::TPseudoTerminal rawPty;
    if (!rfcPty.Ok() || !rawPty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TSer2Net server(rfcPty.Slave(), rawPty.Slave(), kFastServer);
    if (!server.Ok()) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    const flood::TPseudoTerminal& pty = rfc2217 ? rfcPty : rawPty;
    const std::vector<std::uint8_t> data = flood::RandomBytes(gFloodMiB * flood::kMiB);
    TWindowResult window;
    for (auto _ : state) {
        window = WindowRun(rfc2217 ? server.Rfc2217Url() : server.RawUrl(), pty, data);
        state.SetIterationTime(window.Seconds);
    }
    if (!window.Error.empty()) {
        state.SkipWithError(window.Error.c_str());
        return;
    }
    std::size_t expected = data.size();
    if (rfc2217)
        expected += static_cast<std::size_t>(std::count(data.begin(), data.end(), 0xFF));
    const flood::TPlainResult plain = PlainTcpRead(rfc2217 ? server.Rfc2217Port() : server.RawPort(), pty, data,
                                                   expected);
    if (!plain.Ok) {
        state.SkipWithError("the plain reader did not get the flood");
        return;
    }
    const double mib = static_cast<double>(data.size()) / static_cast<double>(flood::kMiB);
    state.counters["rx_MiBps"] = mib / window.Seconds;
    state.counters["plain_MiBps"] = mib / plain.Seconds;
    state.counters["ratio"] = plain.Seconds / window.Seconds;
    state.counters["cpu_s"] = window.Cpu;
    state.counters["plain_cpu_s"] = plain.CpuSeconds;
    state.counters["timer_max_ms"] = window.TimerMaxMs;
}

}

BENCHMARK_CAPTURE(NetFlood, Rfc2217, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(NetFlood, RawTcp, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--flood-mib=", 0) == 0) {
            gFloodMiB = std::max(1, std::atoi(arg.c_str() + 12));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    UseOffscreenPlatformByDefault();
    QApplication application(argc, argv);
    KitStartup();
    const int result = RunRegisteredBenchmarks(argc, argv);
    KitShutdown();
    return result;
}
