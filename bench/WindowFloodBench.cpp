// Receive throughput with the window open, against a plain reader of the
// same pseudo-terminal.
//
//   WindowFloodBench                    64 MiB flood (offscreen when no
//                                       QT_QPA_PLATFORM is set)
//   WindowFloodBench --flood-mib=N      N MiB instead (e.g. for profiling)
//
// WindowFlood: the program's windows are created as at start-up (the main
// window shown, the channel port module attached to it), channel 1 switched to HEX and connected through its port
// combo and connect button to the slave of a pseudo-terminal pair (COM1 is
// mapped to the slave). A writer thread pushes the flood into the master; the
// UI thread only runs its event loop. Meanwhile a probe thread posts an event
// to the UI thread every 10 ms (as input arrives), and a 10 ms timer runs on
// the UI thread. Counters:
//   rx_MiBps        received bytes per second until the last byte is in the
//                   received-data buffer
//   cpu_s           process user+system CPU seconds over that time (all
//                   threads: writer, event thread, UI thread)
//   ui_cpu_s        the UI thread's share of it
//   vmhwm_MiB       peak resident memory of the process after the flood
//   plain_MiBps     a tight read() loop on the same slave, same flood, same
//                   line settings, run right after
//   plain_cpu_s     process CPU seconds of the plain run
//   ratio           rx_MiBps / plain_MiBps
//   post_med_ms, post_max_ms    delay of the posted probe events
//   timer_max_ms    the longest gap between two 10 ms timer runs, minus 10
// After the flood the received-data buffer is compared with what was sent
// and the display's line count checked; a mismatch fails the benchmark.
#include "app/ChannelPanel.h"
#include "bench/BenchmarkMain.h"
#include "app/LatchButton.h"
#include "app/Main.h"
#include "app/ZandrelWindows.h"
#include "kit/Korvane.h"
#include "platform/display/LineDisplay.h"
#include "serial/FSerPort.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr int kProbeMs = 10;
constexpr std::size_t kWriteChunk = 64 * 1024;
std::size_t gFloodMiB = 64;

std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 0x9E3779B9u;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return data;
}

// CPU seconds of the process (all threads) or of the calling thread.
double CpuSeconds(int who = RUSAGE_SELF)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Peak resident set in bytes, from /proc/self/status.
double PeakResidentBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::strtod(line + 6, nullptr);
    }
    std::fclose(status);
    return kib * 1024.0;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

class TPseudoTerminal {
public:
    TPseudoTerminal()
    {
        fMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fMaster < 0 || ::grantpt(fMaster) != 0 || ::unlockpt(fMaster) != 0)
            return;
        fSlave = ::ptsname(fMaster);
    }
    ~TPseudoTerminal()
    {
        if (fMaster >= 0)
            ::close(fMaster);
    }
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    bool Ok() const { return !fSlave.empty(); }
    int Master() const { return fMaster; }
    const std::string& Slave() const { return fSlave; }

private:
    int fMaster = -1;
    std::string fSlave;
};

// Writes data into the master on its own thread, blocking while the
// terminal's buffers are full.
class TWriter {
public:
    TWriter(int master, const std::vector<std::uint8_t>& data)
        : fThread([master, &data, this] {
            std::size_t sent = 0;
            while (sent < data.size() && !fStop) {
                const std::size_t n = std::min(kWriteChunk, data.size() - sent);
                const ssize_t w = ::write(master, data.data() + sent, n);
                if (w > 0)
                    sent += static_cast<std::size_t>(w);
                else if (w < 0 && errno != EINTR)
                    break;
            }
        })
    {
    }
    ~TWriter()
    {
        fStop = true;
        fThread.join();
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

private:
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// Posts an event to the UI thread every kProbeMs and records, on the UI
// thread, how long each took to be handled.
class TPostProbe {
public:
    explicit TPostProbe(QObject* target)
        : fThread([this, target] {
            while (!fStop) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    target, [this, sent] { fDelays.push_back(Milliseconds(Clock::now() - sent)); },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(kProbeMs));
            }
        })
    {
    }
    ~TPostProbe() { Stop(); }
    TPostProbe(const TPostProbe&) = delete;
    TPostProbe& operator=(const TPostProbe&) = delete;

    // Ends the thread and handles what it posted last.
    void Stop()
    {
        if (fStop.exchange(true))
            return;
        fThread.join();
        QCoreApplication::sendPostedEvents();
    }
    const std::vector<double>& Delays() const { return fDelays; }

private:
    std::atomic<bool> fStop{false};
    std::vector<double> fDelays;   // UI thread only
    std::thread fThread;
};

// Runs the event loop until done() or the deadline; false on the deadline.
// done() is asked every millisecond.
template <typename Done>
bool RunUntil(Done done, std::chrono::milliseconds limit)
{
    if (done())
        return true;
    const Clock::time_point deadline = Clock::now() + limit;
    bool finished = false;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, [&] {
        finished = done();
        if (finished || Clock::now() > deadline)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return finished;
}

// Sets the slave as the port leaves it: raw, PARMRK, INPCK; blocking reads.
bool MakePlainReaderLine(int fd)
{
    struct termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_iflag |= PARMRK | INPCK;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

struct TPlainResult {
    double Seconds = 0;
    double CpuSeconds = 0;
    bool Ok = false;
};

// A tight read() loop on the slave while the writer floods the master; the
// slave delivers FF as FF FF (PARMRK).
TPlainResult PlainRead(const TPseudoTerminal& pty, const std::vector<std::uint8_t>& data)
{
    TPlainResult result;
    const int fd = ::open(pty.Slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return result;
    if (!MakePlainReaderLine(fd)) {
        ::close(fd);
        return result;
    }
    ::tcflush(fd, TCIOFLUSH);
    const std::size_t expected =
        data.size() + static_cast<std::size_t>(std::count(data.begin(), data.end(), 0xFF));
    std::vector<std::uint8_t> buffer(64 * 1024);
    const double cpu0 = CpuSeconds();
    const Clock::time_point start = Clock::now();
    std::size_t got = 0;
    {
        TWriter writer(pty.Master(), data);
        while (got < expected) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR)
                break;
        }
        result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
        result.CpuSeconds = CpuSeconds() - cpu0;
    }
    result.Ok = got == expected;
    ::close(fd);
    return result;
}

bool SameBytes(const ByteChunks& received, const std::vector<std::uint8_t>& sent)
{
    if (received.Size() != sent.size())
        return false;
    std::size_t at = 0;
    bool same = true;
    received.ForEachBlock([&](const std::uint8_t* bytes, std::size_t n) {
        same = same && std::equal(bytes, bytes + n, sent.begin() + static_cast<std::ptrdiff_t>(at));
        at += n;
    });
    return same;
}

void WindowFlood(benchmark::State& state)
{
    TPseudoTerminal pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::vector<std::uint8_t> data = Pattern(gFloodMiB * kMiB);

    // The program's windows as its entry creates them: the main window shown,
    // the channel port module attached to it.
    auto windows = std::make_unique<ZandrelWindows>();
    TTermMain* window = &windows->Main();
    TSerForm* form = &windows->Ports();
    window->SetCommandLine({});   // the benchmark's flags name no session
    const std::string slave = pty.Slave();
    form->SetPortLookup([slave](std::string_view name) -> std::optional<std::string> {
        if (name == "COM1")
            return slave;
        return std::nullopt;
    });
    if (!RunUntil([&] { return !window->FirstPaint(); }, std::chrono::seconds(10))) {
        state.SkipWithError("the window was never painted");
        return;
    }
    ChannelPanel& channel = window->Channel(1);
    channel.SelectMode(1);
    channel.Controls().PortCombo->setCurrentIndex(0);
    channel.Controls().ComPortBtn->click();
    if (!form->ComPort1.Connected()) {
        state.SkipWithError("channel 1 did not connect to the pseudo-terminal");
        return;
    }

    std::vector<double> timerLate;
    Clock::time_point lastTick = Clock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        timerLate.push_back(std::max(0.0, Milliseconds(now - lastTick) - kProbeMs));
        lastTick = now;
    });

    double seconds = 0;
    double cpu = 0;
    double uiCpu = 0;
    bool arrived = false;
    std::vector<double> postDelays;
    for (auto _ : state) {
        const ByteChunks& received = channel.Data().Received();
        QObject probeTarget;
        TPostProbe probe(&probeTarget);
        const double cpu0 = CpuSeconds();
        const double uiCpu0 = CpuSeconds(RUSAGE_THREAD);
        const Clock::time_point start = Clock::now();
        lastTick = start;
        ticker.start(kProbeMs);
        {
            TWriter writer(pty.Master(), data);
            arrived = RunUntil([&] { return received.Size() >= data.size(); },
                               std::chrono::seconds(30 + static_cast<int>(gFloodMiB)));
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            cpu = CpuSeconds() - cpu0;
            uiCpu = CpuSeconds(RUSAGE_THREAD) - uiCpu0;
            ticker.stop();
            if (!arrived)
                form->ClosePort(1);   // unblocks the writer
        }
        probe.Stop();
        postDelays = probe.Delays();
        state.SetIterationTime(seconds);
    }
    const double peak = PeakResidentBytes();
    const ChannelData& received = channel.Data();
    const bool same = arrived && SameBytes(received.Received(), data);
    const int lines = channel.Controls().OutPutList->Lines().Count();
    const int expectedLines = static_cast<int>((data.size() + 19) / 20);
    channel.Controls().ComPortBtn->click();

    if (!arrived) {
        state.SkipWithError(("only " + std::to_string(received.Received().Size()) + " of "
                             + std::to_string(data.size()) + " bytes arrived")
                                .c_str());
    } else if (!same) {
        state.SkipWithError("the received bytes differ from those sent");
    } else if (lines != expectedLines) {
        state.SkipWithError(("HEX display has " + std::to_string(lines) + " lines, expected "
                             + std::to_string(expectedLines))
                                .c_str());
    }
    // The window is done with the slave; the plain reader takes it.
    windows.reset();

    const TPlainResult plain = PlainRead(pty, data);
    if (!plain.Ok)
        state.SkipWithError("the plain reader did not get the whole flood");

    const double mib = double(data.size()) / double(kMiB);
    const double rate = seconds > 0 ? mib / seconds : 0;
    const double plainRate = plain.Seconds > 0 ? mib / plain.Seconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(data.size()));
    state.counters["rx_MiBps"] = rate;
    state.counters["cpu_s"] = cpu;
    state.counters["ui_cpu_s"] = uiCpu;
    state.counters["vmhwm_MiB"] = peak / double(kMiB);
    state.counters["plain_MiBps"] = plainRate;
    state.counters["plain_cpu_s"] = plain.CpuSeconds;
    state.counters["ratio"] = plainRate > 0 ? rate / plainRate : 0;
    state.counters["post_med_ms"] = Median(postDelays);
    state.counters["post_max_ms"] = Max(postDelays);
    state.counters["timer_max_ms"] = Max(timerLate);
}
BENCHMARK(WindowFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes --flood-mib=N out of the arguments.
void TakeOwnArguments(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--flood-mib=", 12) == 0) {
            const long n = std::strtol(arg + 12, nullptr, 10);
            if (n > 0)
                gFloodMiB = static_cast<std::size_t>(n);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TakeOwnArguments(argc, argv);
    const TPrivateLockFolder lockFolder;
    QApplication application(argc, argv);
    KitStartup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KitShutdown();
    return 0;
}
