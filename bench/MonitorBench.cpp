// The monitor's costs: its memory per received byte, and the receive path
// with it open against the receive path without it, in one run.
//
//   MonitorBench                      both; floods of 32 MiB per channel
//   MonitorBench --flood-mib=N        N MiB per channel instead
//   MonitorBench --rounds=N           N rounds of each side (default 3)
//   MonitorBench --benchmark_filter=MonitorMemory
//
// MonitorMemory/<data>: rows made by the live monitor's model (the channel's
// received-data buffer beside it holding the bytes, as in the program), per
// received byte, on top of that buffer:
//   text70/4k     64 MiB of 70-byte text lines read 4 KiB at a time, ASCII
//   text70/line   the same, one read per line
//   slow9600      2 MiB of 70-byte lines read byte by byte, 1.04 ms apart
//                 (9600 baud), ASCII
//   slow9600/hex  the same in HEX (no line-end rule)
// Counters: rows_per_byte... model_bytes_per_byte (what the model holds:
// its rows and any bytes of its own, whole blocks counted) and
// rss_bytes_per_byte (resident memory grown while feeding it).
//
// CaptureOpen/1GiB: a capture of 1 GiB (70-byte lines of both channels, four
// a read) opened with File > Open capture...: first_rows_ms until its window
// first paints rows, all_s until the whole file is read, post_max_ms the
// longest wait of a posted event meanwhile, mem_per_file_byte the peak
// resident memory above the start per byte of the file.
//
// MonitorFlood/<mode>: both channels connected to pseudo-terminals, each
// flooded with 70-byte text lines at once (a writer thread per master),
// through the program's windows (main window shown, the channel port module
// attached). Rounds alternate: without the monitor (its tap taken out), and
// with the monitor window open (following its rows, painting); the medians
// of the rounds count. A probe thread posts an event to the UI thread every
// 10 ms.
// Counters:
//   without_MiBps   both channels' bytes per second until all arrived, without
//                   the monitor
//   with_MiBps      the same with the monitor open
//   raw_MiBps       a raw plain reader of one pseudo-terminal, before
//   ratio_without, ratio_with   those against the raw reader
//   cost            1 - with / without (the goal: at most 0.10)
//   ui_cpu_ms_per_MiB_without, ..._with   the UI thread's CPU per MiB
//   post_max_ms, post_med_ms    posted-event delay with the monitor open
//                   (the goal: at most 50 ms)
//   rows            the monitor's rows after the flood
// A flood that does not arrive whole, or a monitor that did not paint its
// last row, is reported as FAIL and makes the program exit with 1.
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/ZandrelWindows.h"
#include "app/controls/LatchButton.h"
#include "app/monitor/CaptureLoader.h"
#include "app/monitor/MonitorMenu.h"
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorView.h"
#include "app/monitor/MonitorWindow.h"
#include "app/recording/Recording.h"
#include "bench/BenchmarkMain.h"
#include "bench/FloodSupport.h"
#include "kit/Korvane.h"
#include "platform/record/PcapngFormat.h"
#include "serial/FSerPort.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace flood;

constexpr int kProbeMs = 10;
std::size_t gFloodMiB = 32;
int gRounds = 3;
std::vector<std::string> gFailures;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "FAIL %s\n", what.c_str());
    gFailures.push_back(what);
}

TRecordEvent Read(const std::uint8_t* bytes, std::size_t count, std::int64_t us)
{
    TRecordEvent event;
    event.Channel = 1;
    event.Kind = TRecordKind::Received;
    event.Stamp = {1797807662000000 + us, us * 1000};
    event.Bytes.assign(bytes, bytes + count);
    return event;
}

// Feeds data to a live model as reads of readBytes (0: one per 70-byte
// line) spaced gapUs apart.
void MonitorMemory(benchmark::State& state, std::size_t mib, std::size_t readBytes, std::int64_t gapUs, bool ascii)
{
    const std::vector<std::uint8_t> data = TextLines(mib * kMiB);
    for (auto _ : state) {
        ByteChunks buffer;
        buffer.Append(data.data(), data.size()); // the display's buffer, made first
        TMonitorModel model;
        model.SetReceivedBuffer(1, &buffer);
        // The rows go after the buffer's bytes.
        model.Builder().ResetSource(MonitorSource(1, false), 0);
        model.Builder().SetSplitLineEnds(ascii);
        malloc_trim(0);
        const double before = StatusBytes("VmRSS:");
        const std::size_t step = readBytes == 0 ? 70 : readBytes;
        std::int64_t us = 0;
        for (std::size_t at = 0; at < data.size(); at += step, us += gapUs)
            model.Add(Read(data.data() + at, std::min(step, data.size() - at), us));
        const double grown = StatusBytes("VmRSS:") - before;
        state.counters["rows"] = double(model.Size());
        state.counters["model_bytes_per_byte"] = double(model.MemoryBytes()) / double(data.size());
        state.counters["rss_bytes_per_byte"] = grown / double(data.size());
        std::vector<std::uint8_t> bytes;
        model.RowBytes(model.Row(model.Size() - 1), bytes);
        if (bytes.empty())
            Fail("the last row shows no bytes");
    }
}

// Posts an event to the UI thread every kProbeMs and keeps how long each
// took to be handled.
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
    std::vector<double> delays_;
    std::thread thread_;
};

template <typename Done>
bool RunUntil(Done done, std::chrono::milliseconds limit)
{
    if (done())
        return true;
    const Clock::time_point deadline = Clock::now() + limit;
    bool finished = false;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        finished = done();
        if (finished || Clock::now() > deadline)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return finished;
}

struct TRound {
    double Seconds = 0;
    double UiCpuSeconds = 0;
    std::vector<double> PostDelays;
    std::size_t Rows = 0;
};

// Both channels flooded at once through the window; with the monitor open
// or with its tap taken out.
TRound FloodBoth(TPseudoTerminal (&ptys)[2], const std::vector<std::uint8_t>& data, std::uint8_t mode,
                 bool monitor)
{
    TRound round;
    auto windows = std::make_unique<ZandrelWindows>();
    TTermMain* window = &windows->Main();
    TSerForm* form = &windows->Ports();
    window->SetCommandLine({});
    const std::string slaves[2] = {ptys[0].Slave(), ptys[1].Slave()};
    form->SetPortLookup([slaves](std::string_view name) -> std::optional<std::string> {
        if (name == "COM1")
            return slaves[0];
        if (name == "COM2")
            return slaves[1];
        return std::nullopt;
    });
    if (!RunUntil([&] { return !window->FirstPaint(); }, std::chrono::seconds(10))) {
        Fail("the window was never painted");
        return round;
    }
    if (!monitor)
        form->SetRecorder(&window->Recording());
    for (int c = 1; c <= 2; ++c) {
        ChannelPanel& channel = window->Channel(c);
        channel.SelectMode(mode);
        channel.Controls().PortCombo->setCurrentIndex(c - 1);
        channel.Controls().ComPortBtn->click();
    }
    if (!form->ComPort1.Connected() || !form->ComPort2.Connected()) {
        Fail("the channels did not connect to the pseudo-terminals");
        return round;
    }
    TMonitorMenu& menu = window->MonitorMenu();
    if (monitor) {
        menu.MonitorItem->trigger();
        menu.Window()->resize(900, 600);
        menu.Window()->View->SetMode(mode);
        RunUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    const ByteChunks& one = window->Channel(1).Data().Received();
    const ByteChunks& two = window->Channel(2).Data().Received();
    const auto arrived = [&] { return one.Size() >= data.size() && two.Size() >= data.size(); };
    QObject probeTarget;
    TPostProbe probe(&probeTarget);
    const Clock::time_point start = Clock::now();
    const double uiCpu0 = CpuSeconds(RUSAGE_THREAD);
    bool ok = false;
    {
        TWriter first(ptys[0].Master(), data);
        TWriter second(ptys[1].Master(), data);
        ok = RunUntil(arrived, std::chrono::seconds(60 + 2 * static_cast<int>(gFloodMiB)));
        round.Seconds = Seconds(Clock::now() - start);
        round.UiCpuSeconds = CpuSeconds(RUSAGE_THREAD) - uiCpu0;
        if (!ok) {
            form->ClosePort(1);
            form->ClosePort(2);
        }
    }
    if (monitor && ok) {
        // The monitor shows the last row.
        MonitorView& view = *menu.Window()->View;
        if (!RunUntil([&] { return view.Count() == menu.Model().Size() && view.Following(); },
                      std::chrono::seconds(5)))
            Fail("the monitor did not follow its last row");
        round.Rows = menu.Model().Size();
    }
    probe.Stop();
    round.PostDelays = probe.Delays();
    if (!ok)
        Fail("only " + std::to_string(one.Size()) + " and " + std::to_string(two.Size()) + " of "
             + std::to_string(data.size()) + " bytes arrived");
    return round;
}

double Rate(double mib, double seconds)
{
    return seconds > 0 ? mib / seconds : 0;
}

void MonitorFlood(benchmark::State& state, std::uint8_t mode)
{
    TPseudoTerminal ptys[2];
    if (!ptys[0].Ok() || !ptys[1].Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::vector<std::uint8_t> data = TextLines(gFloodMiB * kMiB);
    const TPlainResult raw = PlainRead(ptys[0], data, TPlainLine::Raw);
    const double mib = 2.0 * double(data.size()) / double(kMiB);
    std::vector<double> withoutRates, withRates, withoutCpu, withCpu, posts;
    std::size_t rows = 0;
    for (auto _ : state) {
        // Rounds alternate, so that a change in the machine's load weighs
        // on both sides alike; the medians are taken.
        for (int r = 0; r < gRounds; ++r) {
            const TRound without = FloodBoth(ptys, data, mode, false);
            const TRound with = FloodBoth(ptys, data, mode, true);
            withoutRates.push_back(Rate(mib, without.Seconds));
            withRates.push_back(Rate(mib, with.Seconds));
            withoutCpu.push_back(without.UiCpuSeconds / mib);
            withCpu.push_back(with.UiCpuSeconds / mib);
            posts.insert(posts.end(), with.PostDelays.begin(), with.PostDelays.end());
            rows = with.Rows;
            state.SetIterationTime(with.Seconds);
        }
    }
    const double withoutRate = Median(withoutRates);
    const double withRate = Median(withRates);
    const double rawRate = Rate(double(data.size()) / double(kMiB), raw.Seconds);
    state.counters["without_MiBps"] = withoutRate;
    state.counters["with_MiBps"] = withRate;
    state.counters["raw_MiBps"] = rawRate;
    state.counters["ratio_without"] = rawRate > 0 ? withoutRate / rawRate : 0;
    state.counters["ratio_with"] = rawRate > 0 ? withRate / rawRate : 0;
    state.counters["cost"] = withoutRate > 0 ? 1 - withRate / withoutRate : 0;
    state.counters["ui_cpu_ms_per_MiB_without"] = 1000 * Median(withoutCpu);
    state.counters["ui_cpu_ms_per_MiB_with"] = 1000 * Median(withCpu);
    state.counters["post_max_ms"] = Max(posts);
    state.counters["post_med_ms"] = Median(posts);
    state.counters["rows"] = double(rows);
}

// Writes a capture of about mib MiB: 70-byte lines of both channels in
// turns, a read every 100 us, as the program's capture writes them.
bool WriteCapture(const QString& path, std::size_t mib)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TPcapngFormat format;
    std::vector<std::uint8_t> out;
    format.Header(out);
    for (int channel = 1; channel <= 2; ++channel) {
        TRecordEvent opened;
        opened.Channel = channel;
        opened.Kind = TRecordKind::Opened;
        opened.Port = "COM" + std::to_string(channel);
        opened.Device = "/dev/ttyUSB" + std::to_string(channel - 1);
        format.Encode(opened, out);
    }
    const std::vector<std::uint8_t> lines = TextLines(4096 * 70);
    std::int64_t us = 0;
    std::size_t at = 0;
    while (std::uint64_t(file.size()) + out.size() < mib * kMiB) {
        TRecordEvent read = Read(lines.data() + at, 4 * 70, us);
        read.Channel = 1 + int((us / 100) % 2);
        format.Encode(read, out);
        at = (at + 4 * 70) % lines.size();
        us += 100;
        if (out.size() >= 8 * kMiB) {
            if (file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) != qint64(out.size()))
                return false;
            out.clear();
        }
    }
    return file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) == qint64(out.size());
}

// Notes when the view first paints rows.
class TFirstRows final : public QObject {
public:
    explicit TFirstRows(MonitorView& view)
        : view_(view)
    {
        view.viewport()->installEventFilter(this);
    }
    std::optional<Clock::time_point> At;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !At && view_.Count() > 0)
            At = Clock::now();
        return QObject::eventFilter(watched, event);
    }

private:
    MonitorView& view_;
};

// File > Open capture... of a large capture through the main window: until
// its window first paints rows, until the whole file is read, and how long
// a posted event waited meanwhile.
void CaptureOpen(benchmark::State& state, std::size_t mib)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pcapng"));
    if (!WriteCapture(path, mib)) {
        Fail("the capture could not be written to " + path.toStdString());
        state.SkipWithError("no capture");
        return;
    }
    const double fileMiB = double(QFileInfo(path).size()) / double(kMiB);
    double firstMs = 0, allS = 0, peak = 0;
    std::vector<double> posts;
    std::size_t rows = 0;
    for (auto _ : state) {
        TTermMain window;
        TMonitorMenu& menu = window.MonitorMenu();
        menu.SetMessageStep([](const QString& message) { Fail(message.toStdString()); });
        const double before = StartMemoryPeak();
        const Clock::time_point start = Clock::now();
        if (!menu.OpenCapture(path)) {
            Fail("the capture did not open");
            return;
        }
        TFirstRows first(*menu.CaptureWindow()->View);
        QObject probeTarget;
        TPostProbe probe(&probeTarget);
        if (!RunUntil([&] { return first.At.has_value(); }, std::chrono::seconds(30)))
            Fail("the capture's window never painted rows");
        else
            firstMs = Milliseconds(*first.At - start);
        TCaptureLoader* loader = menu.CaptureLoader();
        if (!RunUntil([&] { return loader->Done(); }, std::chrono::seconds(600)))
            Fail("the capture was not read to its end");
        allS = Seconds(Clock::now() - start);
        probe.Stop();
        posts = probe.Delays();
        if (loader->Result() != TPcapngStep::End)
            Fail("the capture did not read to its end: " + loader->Problem().toStdString());
        rows = menu.CaptureWindow()->View->Count();
        peak = PeakResidentBytes() - before;
        state.SetIterationTime(allS);
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["first_rows_ms"] = firstMs;
    state.counters["all_s"] = allS;
    state.counters["MiBps"] = allS > 0 ? fileMiB / allS : 0;
    state.counters["rows"] = double(rows);
    state.counters["post_max_ms"] = Max(posts);
    state.counters["mem_per_file_byte"] = peak / (fileMiB * double(kMiB));
}

void Register()
{
    struct Memory {
        const char* name;
        std::size_t mib;
        std::size_t readBytes;
        std::int64_t gapUs;
        bool ascii;
    } memories[] = {
        {"MonitorMemory/text70/4k", 64, 4096, 100, true},
        {"MonitorMemory/text70/line", 64, 0, 100, true},
        {"MonitorMemory/slow9600", 2, 1, 1040, true},
        {"MonitorMemory/slow9600/hex", 2, 1, 1040, false},
    };
    for (const Memory& m : memories)
        benchmark::RegisterBenchmark(m.name, MonitorMemory, m.mib, m.readBytes, m.gapUs, m.ascii)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CaptureOpen/1GiB", CaptureOpen, std::size_t{1024})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::pair<const char*, std::uint8_t> modes[] = {{"MonitorFlood/ASCII", 0}, {"MonitorFlood/HEX", 1}};
    for (const auto& [name, mode] : modes)
        benchmark::RegisterBenchmark(name, MonitorFlood, mode)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

void TakeOwnArguments(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--flood-mib=", 12) == 0) {
            const long n = std::strtol(argv[i] + 12, nullptr, 10);
            if (n > 0)
                gFloodMiB = static_cast<std::size_t>(n);
            continue;
        }
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            const long n = std::strtol(argv[i] + 9, nullptr, 10);
            if (n > 0)
                gRounds = static_cast<int>(n);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatformByDefault();
    TakeOwnArguments(argc, argv);
    const TPrivateLockFolder lockFolder;
    QApplication application(argc, argv);
    KitStartup();
    Register();
    const int result = RunRegisteredBenchmarks(argc, argv);
    KitShutdown();
    if (result != 0)
        return result;
    if (!gFailures.empty()) {
        std::fprintf(stderr, "%zu run(s) failed\n", gFailures.size());
        return 1;
    }
    return 0;
}
