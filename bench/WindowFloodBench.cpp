// Receive throughput and memory with the window open, against plain readers
// of the same pseudo-terminal in the same run.
//
//   WindowFloodBench                    64 MiB floods (offscreen when no
//                                       QT_QPA_PLATFORM is set)
//   WindowFloodBench --flood-mib=N      N MiB instead (e.g. for profiling)
//   WindowFloodBench --benchmark_filter=HEX/random --benchmark_repetitions=5
//   WindowFloodBench --record=DIR       each flood with a capture of both
//                                       channels (DIR/flood.pcapng) and a log
//                                       of each (channel1.log as text,
//                                       channel2.raw) running; drain_s is the
//                                       time to write and close them after
//                                       the flood, capture_MiB the capture's
//                                       size. A recording that stops by
//                                       itself, or a capture smaller than
//                                       the flood, is a FAIL.
//
// WindowFlood/<mode>/<data>, for the modes HEX, ASCII and both and the data
// "random" (every byte value) and "text" (lines of 68 printable characters
// and CR LF): the program's windows are created as at start-up (the main
// window shown, the channel port module attached to it), channel 1 switched
// to the mode and connected through its port combo and connect button to the
// slave of a pseudo-terminal pair (COM1 is mapped to the slave). A writer
// thread pushes the flood into the master; the UI thread only runs its event
// loop. Meanwhile a probe thread posts an event to the UI thread every 10 ms
// (as input arrives), and a 10 ms timer runs on the UI thread. Plain readers
// take the same flood from the same slave: raw termios with 64 KiB reads (the
// headline baseline, run before the window opens and after it closes), and,
// after it, the port's own line settings for a real line (PARMRK, INPCK), the
// terminal's slow path.
// Counters:
//   painted_MiBps   bytes per second until the receive display has painted
//                   the last of them (iteration time)
//   rx_MiBps        bytes per second until the last byte is in the
//                   received-data buffer
//   raw_MiBps       the raw plain reader (the mean of its two runs)
//   termios_MiBps   the plain reader with the port's marking line settings
//   ratio           painted_MiBps / raw_MiBps (the headline figure)
//   rx_ratio        rx_MiBps / raw_MiBps
//   termios_ratio   rx_MiBps / termios_MiBps
//   mem_per_byte    peak resident memory during the flood above what the
//                   process held right before it (window open, port
//                   connected, the flood's data made), per received byte
//   cpu_s, ui_cpu_s process CPU seconds until painted (all threads), and the
//                   UI thread's share
//   post_med_ms, post_max_ms    delay of the posted probe events
//   timer_max_ms    the longest gap between two 10 ms timer runs, minus 10
// After the flood the received-data buffer is compared with what was sent
// and the display's line count with what the drawing rules give. Any
// mismatch, a flood that does not arrive or is never painted, or a plain
// reader that does not get it all, is reported as FAIL on stderr and makes
// the program exit with 1.
#include "app/ChannelPanel.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "app/recording/Recording.h"
#include "app/ZandrelWindows.h"
#include "bench/BenchmarkMain.h"
#include "bench/FloodSupport.h"
#include "kit/Korvane.h"
#include "platform/display/LineDisplay.h"
#include "serial/FSerPort.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace flood;

constexpr int kProbeMs = 10;
std::size_t gFloodMiB = 64;
std::vector<std::string> gFailures;
QString gRecordDir;

// The flood being run, for failure reports.
std::string gRunning;

void Fail(const std::string& what)
{
    const std::string line = gRunning + ": " + what;
    std::fprintf(stderr, "FAIL %s\n", line.c_str());
    gFailures.push_back(line);
}

enum class TData { Random, Text };

// Posts an event to the UI thread every kProbeMs and records, on the UI
// thread, how long each took to be handled.
class TPostProbe {
public:
    explicit TPostProbe(QObject* target)
        : thread_([this, target] {
            while (!stop_) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    target, [this, sent] { delays_.push_back(Milliseconds(Clock::now() - sent)); },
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
        if (stop_.exchange(true))
            return;
        thread_.join();
        QCoreApplication::sendPostedEvents();
    }
    const std::vector<double>& Delays() const { return delays_; }

private:
    std::atomic<bool> stop_{false};
    std::vector<double> delays_;   // UI thread only
    std::thread thread_;
};

// Notes the time of the first paint of a widget at which done() holds: the
// paint that shows the state done() looks for.
class TPaintWatch final : public QObject {
public:
    TPaintWatch(QWidget* widget, std::function<bool()> done)
        : done_(std::move(done))
    {
        widget->installEventFilter(this);
    }
    const std::optional<Clock::time_point>& PaintedAt() const { return paintedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !paintedAt_ && done_())
            paintedAt_ = Clock::now();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> done_;
    std::optional<Clock::time_point> paintedAt_;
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

// The number of lines the receive display shows for data in mode: 20 bytes
// a HEX line, 20 a row of two lines in both; in ASCII a line ends at 60
// characters or at every second CR or LF byte.
int ExpectedLines(const std::vector<std::uint8_t>& data, std::uint8_t mode)
{
    const auto rows = static_cast<int>((data.size() + 19) / 20);
    if (mode == 2)
        return 2 * rows;
    if (mode != 0)
        return rows;
    if (data.empty())
        return 0;
    int lines = 1;
    std::size_t length = 0;
    bool pending = false;
    for (const std::uint8_t b : data) {
        if (length == 60) {
            ++lines;
            length = 0;
        }
        if (b != '\r' && b != '\n') {
            ++length;
            continue;
        }
        if (pending) {
            ++lines;
            length = 0;
        }
        pending = !pending;
    }
    return lines;
}

// The capture and both logs of --record, from before a flood to after it.
class TFloodRecording {
public:
    TFloodRecording(TRecording& recording, const QString& folder)
        : recording_(recording)
        , capturePath_(folder + QStringLiteral("/flood.pcapng"))
    {
        recording_.OnStopped = [this](const QString& message) { error_ = message; };
        error_ = recording_.StartCapture(capturePath_);
        if (error_.isEmpty())
            error_ = recording_.StartLog(1, folder + QStringLiteral("/channel1.log"), TLogFormat::Text,
                                         TRecordFile::TMode::Replace);
        if (error_.isEmpty())
            error_ = recording_.StartLog(2, folder + QStringLiteral("/channel2.raw"), TLogFormat::Raw,
                                         TRecordFile::TMode::Replace);
    }
    // Writes and closes the files; the seconds that took.
    double Stop(std::size_t floodBytes)
    {
        if (error_.isEmpty() && !(recording_.Capturing() && recording_.Logging(1) && recording_.Logging(2)))
            error_ = QStringLiteral("a recording stopped");
        const Clock::time_point start = Clock::now();
        recording_.StopCapture();
        recording_.StopLog(1);
        recording_.StopLog(2);
        const double seconds = Seconds(Clock::now() - start);
        if (error_.isEmpty() && QFileInfo(capturePath_).size() < qint64(floodBytes))
            error_ = QStringLiteral("the capture is smaller than the flood");
        return seconds;
    }
    const QString& Error() const { return error_; }
    double CaptureMiB() const { return double(QFileInfo(capturePath_).size()) / double(kMiB); }

private:
    TRecording& recording_;
    QString capturePath_;
    QString error_;
};

struct TWindowResult {
    double DrainSeconds = 0;
    double CaptureMiB = 0;
    double RxSeconds = 0;
    double PaintedSeconds = 0;
    double CpuSeconds = 0;
    double UiCpuSeconds = 0;
    double PeakBytes = 0;   // above what the process held before
    std::vector<double> PostDelays;
    std::vector<double> TimerLate;
};

// The flood through the program's window; failures go to Fail.
TWindowResult FloodTheWindow(const TPseudoTerminal& pty,
                             const std::vector<std::uint8_t>& data, std::uint8_t mode)
{
    TWindowResult result;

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
        Fail("the window was never painted");
        return result;
    }
    ChannelPanel& channel = window->Channel(1);
    channel.SelectMode(mode);
    channel.Controls().PortCombo->setCurrentIndex(0);
    channel.Controls().ComPortBtn->click();
    if (!form->ComPort1.Connected()) {
        Fail("channel 1 did not connect to the pseudo-terminal");
        return result;
    }

    std::optional<TFloodRecording> recording;
    if (!gRecordDir.isEmpty()) {
        recording.emplace(window->Recording(), gRecordDir);
        if (!recording->Error().isEmpty()) {
            Fail(recording->Error().toStdString());
            return result;
        }
    }

    const ByteChunks& received = channel.Data().Received();
    LineDisplay& display = *channel.Controls().OutPutList;
    const int expectedLines = ExpectedLines(data, mode);
    const auto allArrived = [&] { return received.Size() >= data.size(); };
    TPaintWatch paints(display.viewport(),
                       [&] { return allArrived() && display.Lines().Count() == expectedLines; });

    Clock::time_point lastTick = Clock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        result.TimerLate.push_back(std::max(0.0, Milliseconds(now - lastTick) - kProbeMs));
        lastTick = now;
    });

    const double before = StartMemoryPeak();
    QObject probeTarget;
    TPostProbe probe(&probeTarget);
    const double cpu0 = CpuSeconds();
    const double uiCpu0 = CpuSeconds(RUSAGE_THREAD);
    const Clock::time_point start = Clock::now();
    lastTick = start;
    ticker.start(kProbeMs);
    const auto limit = std::chrono::seconds(30 + static_cast<int>(gFloodMiB));
    bool arrived = false;
    bool painted = false;
    {
        TWriter writer(pty.Master(), data);
        arrived = RunUntil(allArrived, limit);
        result.RxSeconds = Seconds(Clock::now() - start);
        if (arrived)
            painted = RunUntil([&] { return paints.PaintedAt().has_value(); }, std::chrono::seconds(10));
        result.CpuSeconds = CpuSeconds() - cpu0;
        result.UiCpuSeconds = CpuSeconds(RUSAGE_THREAD) - uiCpu0;
        ticker.stop();
        if (!arrived)
            form->ClosePort(1);   // unblocks the writer
    }
    probe.Stop();
    if (recording) {
        result.DrainSeconds = recording->Stop(data.size());
        result.CaptureMiB = recording->CaptureMiB();
        if (!recording->Error().isEmpty())
            Fail(recording->Error().toStdString());
    }
    result.PostDelays = probe.Delays();
    result.PeakBytes = PeakResidentBytes() - before;
    if (painted)
        result.PaintedSeconds = Seconds(*paints.PaintedAt() - start);

    const int lines = display.Lines().Count();
    if (!arrived) {
        Fail("only " + std::to_string(received.Size()) + " of " + std::to_string(data.size())
                        + " bytes arrived");
    } else if (!SameBytes(received, data)) {
        Fail("the received bytes differ from those sent");
    } else if (lines != expectedLines) {
        Fail("the display has " + std::to_string(lines) + " lines, expected "
                        + std::to_string(expectedLines));
    } else if (!painted) {
        Fail("the display never painted the whole flood");
    }
    channel.Controls().ComPortBtn->click();
    return result;
}

double Rate(double mib, double seconds) { return seconds > 0 ? mib / seconds : 0; }

void WindowFlood(benchmark::State& state, const std::string& name, std::uint8_t mode, TData kind)
{
    gRunning = name;
    TPseudoTerminal pty;
    if (!pty.Ok()) {
        Fail("no pseudo-terminal");
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::vector<std::uint8_t> data =
        kind == TData::Random ? RandomBytes(gFloodMiB * kMiB) : TextLines(gFloodMiB * kMiB);

    // The raw reader runs before and after the window, so that a change in
    // the machine's load during the run weighs on both sides alike.
    const TPlainResult rawBefore = PlainRead(pty, data, TPlainLine::Raw);
    TWindowResult window;
    for (auto _ : state) {
        window = FloodTheWindow(pty, data, mode);
        state.SetIterationTime(window.PaintedSeconds > 0 ? window.PaintedSeconds : window.RxSeconds);
    }
    // The window is closed; the plain readers take the slave again.
    const TPlainResult rawAfter = PlainRead(pty, data, TPlainLine::Raw);
    if (!rawBefore.Ok || !rawAfter.Ok)
        Fail("the raw plain reader did not get the whole flood");
    const TPlainResult termios = PlainRead(pty, data, TPlainLine::PortLine);
    if (!termios.Ok)
        Fail("the termios plain reader did not get the whole flood");

    const double mib = double(data.size()) / double(kMiB);
    const double painted = Rate(mib, window.PaintedSeconds);
    const double rx = Rate(mib, window.RxSeconds);
    const double rawRate = (Rate(mib, rawBefore.Seconds) + Rate(mib, rawAfter.Seconds)) / 2;
    const double termiosRate = Rate(mib, termios.Seconds);
    state.SetBytesProcessed(static_cast<int64_t>(data.size()));
    state.counters["painted_MiBps"] = painted;
    state.counters["rx_MiBps"] = rx;
    state.counters["raw_MiBps"] = rawRate;
    state.counters["termios_MiBps"] = termiosRate;
    state.counters["ratio"] = rawRate > 0 ? painted / rawRate : 0;
    state.counters["rx_ratio"] = rawRate > 0 ? rx / rawRate : 0;
    state.counters["termios_ratio"] = termiosRate > 0 ? rx / termiosRate : 0;
    state.counters["mem_per_byte"] = window.PeakBytes / double(data.size());
    state.counters["cpu_s"] = window.CpuSeconds;
    state.counters["ui_cpu_s"] = window.UiCpuSeconds;
    state.counters["post_med_ms"] = Median(window.PostDelays);
    state.counters["post_max_ms"] = Max(window.PostDelays);
    state.counters["timer_max_ms"] = Max(window.TimerLate);
    if (!gRecordDir.isEmpty()) {
        state.counters["drain_s"] = window.DrainSeconds;
        state.counters["capture_MiB"] = window.CaptureMiB;
    }
}

void RegisterFloods()
{
    const std::pair<const char*, std::uint8_t> modes[] = {{"HEX", 1}, {"ASCII", 0}, {"both", 2}};
    const std::pair<const char*, TData> kinds[] = {{"random", TData::Random}, {"text", TData::Text}};
    for (const auto& [modeName, mode] : modes) {
        for (const auto& [kindName, kind] : kinds) {
            const std::string name = std::string("WindowFlood/") + modeName + "/" + kindName;
            benchmark::RegisterBenchmark(name.c_str(), WindowFlood, name, mode, kind)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Takes --flood-mib=N and --record=DIR out of the arguments.
void TakeOwnArguments(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--record=", 9) == 0) {
            gRecordDir = QString::fromLocal8Bit(arg + 9);
            continue;
        }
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
    UseOffscreenPlatformByDefault();
    TakeOwnArguments(argc, argv);
    const TPrivateLockFolder lockFolder;
    QApplication application(argc, argv);
    KitStartup();
    RegisterFloods();
    const int result = RunRegisteredBenchmarks(argc, argv);
    KitShutdown();
    if (result != 0)
        return result;
    if (!gFailures.empty()) {
        std::fprintf(stderr, "%zu flood run(s) failed\n", gFailures.size());
        return 1;
    }
    return 0;
}
