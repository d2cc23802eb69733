// Receive throughput and memory with the window open, against plain readers
// of the same pseudo-terminal in the same run.
//
//   WindowFloodBench                    64 MiB floods (offscreen when no
//                                       QT_QPA_PLATFORM is set)
//   WindowFloodBench --flood-mib=N      N MiB instead (e.g. for profiling)
//   WindowFloodBench --benchmark_filter=HEX/random --benchmark_repetitions=5
//   WindowFloodBench --channels=2       both channels flooded at once, each
//                                       from a pseudo-terminal of its own,
//                                       against two raw readers at once
//   WindowFloodBench --record=DIR       each flood three times in one run:
//                                       plain, with a capture of both
//                                       channels (DIR/flood.pcapng) and a log
//                                       of each (channel1.log as text,
//                                       channel2.raw) running, plain again;
//                                       rec_ratio is the recorded flood's
//                                       ratio and record_cost rec_ratio over
//                                       the mean ratio of the plain two (the
//                                       share of the speed that recording
//                                       keeps); drain_s is the time to write
//                                       and close the files after the flood,
//                                       capture_MiB the capture's size. A
//                                       recording that stops by itself, or a
//                                       capture smaller than the flood, is a
//                                       FAIL.
//   WindowFloodBench --rounds=N         N plain-reader/window pairs in
//                                       turn (raw, window, raw, ... raw): each
//                                       window flood is set against the mean
//                                       of the raw runs on either side of it.
//                                       The pseudo-terminal runs in phases
//                                       of very different speed, so only
//                                       rounds whose two raw runs are within
//                                       kSamePhase of each other count
//                                       (phase_rounds of rounds); ratio and
//                                       cpu_vs_raw are the medians over them,
//                                       ratio_min/max and cpu_vs_raw_min/max
//                                       their spread, and the other counters
//                                       those of the round of median ratio.
//                                       Not with --record.
// As a user runs it, under an X server (Xvfb):
//   DISPLAY=:N QT_QPA_PLATFORM=xcb WindowFloodBench --record=DIR
//
// WindowFlood/ASCII/colour-off and colour-on: a coloured boot log (ANSI SGR,
// UTF-8; FloodSupport.h ColourLines) in ASCII with the text options off, and
// with UTF-8 and colours: the second ratio against the first is the cost of
// the options.
//
// WindowFlood/<mode>/<data>, for the modes HEX, ASCII and both and the data
// "random" (every byte value) and "text" (lines of 68 printable characters
// and CR LF): the program's windows are created as at start-up (the main
// window shown, the channel port module attached to it), channel 1 (and 2)
// switched to the mode and connected through its port combo and connect
// button to the slave of a pseudo-terminal pair (COM1 and COM2 are mapped to
// the slaves). A writer thread per channel pushes the flood into the master; the UI thread only runs its event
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
//                   process held right before it (window open, ports
//                   connected, the flood's data made), per received byte
//   cpu_s, ui_cpu_s process CPU seconds until painted (all threads), and the
//                   UI thread's share
//   cpu_ns_per_byte, raw_cpu_ns_per_byte   process CPU per received byte in
//                   the window and in the raw readers (the mean of their two
//                   runs; both include the writers into the masters)
//   cpu_vs_raw      cpu_ns_per_byte / raw_cpu_ns_per_byte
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

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace flood;

constexpr int kProbeMs = 10;
std::size_t gFloodMiB = 64;
int gChannels = 1;
int gRounds = 1;
// Two raw runs whose rates differ by less than this factor are one phase.
constexpr double kSamePhase = 1.25;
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

enum class TData { Random, Text, Colour };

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

// The flood through the program's window, into channel 1 (and channel 2
// with --channels=2) from ptys[0] (and ptys[1]), read under `options`;
// recorded with --record when `record`. Failures go to Fail.
TWindowResult FloodTheWindow(const std::vector<std::unique_ptr<TPseudoTerminal>>& ptys,
                             const std::vector<std::uint8_t>& data, std::uint8_t mode, const TextOptions& options,
                             bool record)
{
    TWindowResult result;
    const int channels = static_cast<int>(ptys.size());

    // The program's windows as its entry creates them: the main window shown,
    // the channel port module attached to it.
    auto windows = std::make_unique<ZandrelWindows>();
    TTermMain* window = &windows->Main();
    TSerForm* form = &windows->Ports();
    window->SetCommandLine({});   // the benchmark's flags name no session
    std::vector<std::string> slaves;
    for (const auto& pty : ptys)
        slaves.push_back(pty->Slave());
    form->SetPortLookup([slaves](std::string_view name) -> std::optional<std::string> {
        for (std::size_t k = 0; k < slaves.size(); ++k) {
            if (name == "COM" + std::to_string(k + 1))
                return slaves[k];
        }
        return std::nullopt;
    });
    if (!RunUntil([&] { return !window->FirstPaint(); }, std::chrono::seconds(10))) {
        Fail("the window was never painted");
        return result;
    }
    for (int k = 1; k <= channels; ++k) {
        ChannelPanel& channel = window->Channel(k);
        channel.SelectMode(mode);
        channel.SetCharset(options.characterSet);
        channel.SetEscapes(options.escapes);
        channel.Controls().PortCombo->setCurrentIndex(k - 1);
        channel.Controls().ComPortBtn->click();
        if (!(k == 1 ? form->ComPort1 : form->ComPort2).Connected()) {
            Fail("channel " + std::to_string(k) + " did not connect to the pseudo-terminal");
            return result;
        }
    }

    std::optional<TFloodRecording> recording;
    if (record) {
        recording.emplace(window->Recording(), gRecordDir);
        if (!recording->Error().isEmpty()) {
            Fail(recording->Error().toStdString());
            return result;
        }
    }

    const int expectedLines = ExpectedLines(data, mode);
    std::vector<const ByteChunks*> received;
    std::vector<LineDisplay*> displays;
    std::vector<std::unique_ptr<TPaintWatch>> paints;
    for (int k = 1; k <= channels; ++k) {
        const ByteChunks* bytes = &window->Channel(k).Data().Received();
        LineDisplay* display = window->Channel(k).Controls().OutPutList;
        received.push_back(bytes);
        displays.push_back(display);
        paints.push_back(std::make_unique<TPaintWatch>(display->viewport(), [bytes, display, &data, expectedLines] {
            return bytes->Size() >= data.size() && display->Lines().Count() == expectedLines;
        }));
    }
    const auto allArrived = [&] {
        return std::all_of(received.begin(), received.end(), [&](const ByteChunks* r) { return r->Size() >= data.size(); });
    };
    const auto allPainted = [&] {
        return std::all_of(paints.begin(), paints.end(), [](const auto& p) { return p->PaintedAt().has_value(); });
    };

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
        std::vector<std::unique_ptr<TWriter>> writers;
        for (const auto& pty : ptys)
            writers.push_back(std::make_unique<TWriter>(pty->Master(), data));
        arrived = RunUntil(allArrived, limit);
        result.RxSeconds = Seconds(Clock::now() - start);
        if (arrived)
            painted = RunUntil(allPainted, std::chrono::seconds(10));
        result.CpuSeconds = CpuSeconds() - cpu0;
        result.UiCpuSeconds = CpuSeconds(RUSAGE_THREAD) - uiCpu0;
        ticker.stop();
        if (!arrived) {
            for (int k = 1; k <= channels; ++k)
                form->ClosePort(k);   // unblocks the writers
        }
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
    if (painted) {
        Clock::time_point last = start;
        for (const auto& p : paints)
            last = std::max(last, *p->PaintedAt());
        result.PaintedSeconds = Seconds(last - start);
    }

    for (int k = 0; k < channels; ++k) {
        const std::string which = channels > 1 ? "channel " + std::to_string(k + 1) + ": " : "";
        const int lines = displays[std::size_t(k)]->Lines().Count();
        const ByteChunks& got = *received[std::size_t(k)];
        if (!arrived && got.Size() < data.size()) {
            Fail(which + "only " + std::to_string(got.Size()) + " of " + std::to_string(data.size()) + " bytes arrived");
        } else if (!SameBytes(got, data)) {
            Fail(which + "the received bytes differ from those sent");
        } else if (lines != expectedLines) {
            Fail(which + "the display has " + std::to_string(lines) + " lines, expected " + std::to_string(expectedLines));
        } else if (!painted) {
            Fail(which + "the display never painted the whole flood");
        }
        window->Channel(k + 1).Controls().ComPortBtn->click();
    }
    return result;
}

// The raw plain reader on every pseudo-terminal at once: the longest
// reader's seconds and the process's CPU seconds for all of them.
TPlainResult PlainReadAll(const std::vector<std::unique_ptr<TPseudoTerminal>>& ptys,
                          const std::vector<std::uint8_t>& data)
{
    std::vector<TPlainResult> each(ptys.size());
    const double cpu0 = CpuSeconds();
    {
        std::vector<std::thread> readers;
        for (std::size_t k = 0; k < ptys.size(); ++k)
            readers.emplace_back([&, k] { each[k] = PlainRead(*ptys[k], data, TPlainLine::Raw); });
        for (std::thread& reader : readers)
            reader.join();
    }
    TPlainResult all;
    all.CpuSeconds = CpuSeconds() - cpu0;
    all.Ok = true;
    for (const TPlainResult& r : each) {
        all.Seconds = std::max(all.Seconds, r.Seconds);
        all.Ok = all.Ok && r.Ok;
    }
    return all;
}

double Rate(double mib, double seconds) { return seconds > 0 ? mib / seconds : 0; }

struct Spread {
    double Median = 0;
    double Min = 0;
    double Max = 0;
};

Spread SpreadOf(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {Median(values), *low, *high};
}

// The rounds of a --rounds run: window flood k between raw runs k and k+1.
struct RoundChoice {
    std::size_t Round = 0;   // the counted round of median ratio
    std::size_t Counted = 0; // rounds whose raw runs are of one phase
    Spread Ratio;
    Spread CpuVsRaw;
};

RoundChoice ChooseRound(const std::vector<TPlainResult>& raws, const std::vector<TWindowResult>& windows,
                        double mib)
{
    RoundChoice choice;
    std::vector<std::size_t> counted;
    std::vector<double> ratios;
    std::vector<double> cpus;
    const auto collect = [&](bool samePhaseOnly) {
        for (std::size_t k = 0; k < windows.size(); ++k) {
            const double before = Rate(mib, raws[k].Seconds);
            const double after = Rate(mib, raws[k + 1].Seconds);
            const double low = std::min(before, after);
            if (low <= 0 || (samePhaseOnly && std::max(before, after) / low >= kSamePhase))
                continue;
            const double rawCpu = (raws[k].CpuSeconds + raws[k + 1].CpuSeconds) / 2;
            counted.push_back(k);
            ratios.push_back(Rate(mib, windows[k].PaintedSeconds) / ((before + after) / 2));
            cpus.push_back(rawCpu > 0 ? windows[k].CpuSeconds / rawCpu : 0);
        }
    };
    collect(true);
    // No round of one phase: all of them, as a single run would be taken.
    if (counted.empty())
        collect(false);
    if (counted.empty())
        return choice;
    choice.Counted = counted.size();
    choice.Ratio = SpreadOf(ratios);
    choice.CpuVsRaw = SpreadOf(cpus);
    // Median gives one of the values itself.
    const auto median = std::find(ratios.begin(), ratios.end(), choice.Ratio.Median);
    choice.Round = counted[static_cast<std::size_t>(median - ratios.begin())];
    return choice;
}

void WindowFlood(benchmark::State& state, const std::string& name, std::uint8_t mode, TData kind,
                 TextOptions options)
{
    gRunning = name;
    std::vector<std::unique_ptr<TPseudoTerminal>> ptys;
    for (int k = 0; k < gChannels; ++k) {
        ptys.push_back(std::make_unique<TPseudoTerminal>());
        if (!ptys.back()->Ok()) {
            Fail("no pseudo-terminal");
            state.SkipWithError("no pseudo-terminal");
            return;
        }
    }
    const std::vector<std::uint8_t> data = kind == TData::Random ? RandomBytes(gFloodMiB * kMiB)
                                           : kind == TData::Text ? TextLines(gFloodMiB * kMiB)
                                                                 : ColourLines(gFloodMiB * kMiB);
    const bool recording = !gRecordDir.isEmpty();

    // The raw reader runs before and after the window, so that a change in
    // the machine's load during the run weighs on both sides alike; so does
    // a recorded flood, between two plain ones.
    const int rounds = recording ? 1 : gRounds;
    std::vector<TPlainResult> raws{PlainReadAll(ptys, data)};
    std::vector<TWindowResult> windows;
    TWindowResult recorded;
    TWindowResult plainAfter;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            if (round > 0)
                raws.push_back(PlainReadAll(ptys, data));
            windows.push_back(FloodTheWindow(ptys, data, mode, options, false));
        }
        if (recording) {
            recorded = FloodTheWindow(ptys, data, mode, options, true);
            plainAfter = FloodTheWindow(ptys, data, mode, options, false);
        }
        const TWindowResult& first = windows.front();
        state.SetIterationTime(first.PaintedSeconds > 0 ? first.PaintedSeconds : first.RxSeconds);
    }
    // The window is closed; the plain readers take the slaves again.
    raws.push_back(PlainReadAll(ptys, data));
    for (const TPlainResult& raw : raws) {
        if (!raw.Ok)
            Fail("the raw plain reader did not get the whole flood");
    }
    const double mib = double(gChannels) * double(data.size()) / double(kMiB);
    const RoundChoice choice = ChooseRound(raws, windows, mib);
    const TWindowResult& window = windows[choice.Round];
    const TPlainResult& rawBefore = raws[choice.Round];
    const TPlainResult& rawAfter = raws[choice.Round + 1];
    const TPlainResult termios = PlainRead(*ptys[0], data, TPlainLine::PortLine);
    if (!termios.Ok)
        Fail("the termios plain reader did not get the whole flood");

    const double bytes = double(gChannels) * double(data.size());
    const double rawRate = (Rate(mib, rawBefore.Seconds) + Rate(mib, rawAfter.Seconds)) / 2;
    const double rawCpu = (rawBefore.CpuSeconds + rawAfter.CpuSeconds) / 2;
    const auto ratioOf = [&](const TWindowResult& r) { return rawRate > 0 ? Rate(mib, r.PaintedSeconds) / rawRate : 0; };
    const double painted = Rate(mib, window.PaintedSeconds);
    const double rx = Rate(mib, window.RxSeconds);
    const double termiosRate = Rate(double(data.size()) / double(kMiB), termios.Seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["painted_MiBps"] = painted;
    state.counters["rx_MiBps"] = rx;
    state.counters["raw_MiBps"] = rawRate;
    state.counters["termios_MiBps"] = termiosRate;
    state.counters["ratio"] = ratioOf(window);
    state.counters["rx_ratio"] = rawRate > 0 ? rx / rawRate : 0;
    state.counters["termios_ratio"] = termiosRate > 0 ? Rate(double(data.size()) / double(kMiB), window.RxSeconds) / termiosRate : 0;
    state.counters["mem_per_byte"] = window.PeakBytes / bytes;
    state.counters["cpu_s"] = window.CpuSeconds;
    state.counters["ui_cpu_s"] = window.UiCpuSeconds;
    state.counters["cpu_ns_per_byte"] = window.CpuSeconds / bytes * 1e9;
    state.counters["raw_cpu_ns_per_byte"] = rawCpu / bytes * 1e9;
    state.counters["cpu_vs_raw"] = rawCpu > 0 ? window.CpuSeconds / rawCpu : 0;
    if (rounds > 1) {
        state.counters["rounds"] = rounds;
        state.counters["phase_rounds"] = double(choice.Counted);
        state.counters["ratio"] = choice.Ratio.Median;
        state.counters["ratio_min"] = choice.Ratio.Min;
        state.counters["ratio_max"] = choice.Ratio.Max;
        state.counters["cpu_vs_raw"] = choice.CpuVsRaw.Median;
        state.counters["cpu_vs_raw_min"] = choice.CpuVsRaw.Min;
        state.counters["cpu_vs_raw_max"] = choice.CpuVsRaw.Max;
    }
    state.counters["post_med_ms"] = Median(window.PostDelays);
    state.counters["post_max_ms"] = Max(window.PostDelays);
    state.counters["timer_max_ms"] = Max(window.TimerLate);
    if (recording) {
        const double plainRatio = (ratioOf(window) + ratioOf(plainAfter)) / 2;
        state.counters["plain2_ratio"] = ratioOf(plainAfter);
        state.counters["rec_ratio"] = ratioOf(recorded);
        state.counters["record_cost"] = plainRatio > 0 ? ratioOf(recorded) / plainRatio : 0;
        state.counters["rec_cpu_ns_per_byte"] = recorded.CpuSeconds / bytes * 1e9;
        state.counters["rec_ui_cpu_s"] = recorded.UiCpuSeconds;
        state.counters["drain_s"] = recorded.DrainSeconds;
        state.counters["capture_MiB"] = recorded.CaptureMiB;
    }
}

void RegisterFloods()
{
    const std::pair<const char*, std::uint8_t> modes[] = {{"HEX", 1}, {"ASCII", 0}, {"both", 2}};
    const std::pair<const char*, TData> kinds[] = {{"random", TData::Random}, {"text", TData::Text}};
    for (const auto& [modeName, mode] : modes) {
        for (const auto& [kindName, kind] : kinds) {
            const std::string name = std::string("WindowFlood/") + modeName + "/" + kindName;
            benchmark::RegisterBenchmark(name.c_str(), WindowFlood, name, mode, kind, TextOptions{})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    // A coloured boot log in ASCII, with the text options off and on (UTF-8,
    // colours): compare their ratios within one run.
    const std::pair<const char*, TextOptions> colourings[] = {
        {"WindowFlood/ASCII/colour-off", TextOptions{}},
        {"WindowFlood/ASCII/colour-on", TextOptions{CharacterSet::Utf8, AnsiEscapes::Colours}}};
    for (const auto& [name, options] : colourings) {
        benchmark::RegisterBenchmark(name, WindowFlood, std::string(name), std::uint8_t{0}, TData::Colour, options)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Takes --flood-mib=N, --channels=N, --rounds=N and --record=DIR out of the
// arguments.
void TakeOwnArguments(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--record=", 9) == 0) {
            gRecordDir = QString::fromLocal8Bit(arg + 9);
            continue;
        }
        if (std::strncmp(arg, "--rounds=", 9) == 0) {
            gRounds = std::clamp(static_cast<int>(std::strtol(arg + 9, nullptr, 10)), 1, 100);
            continue;
        }
        if (std::strncmp(arg, "--channels=", 11) == 0) {
            gChannels = std::strtol(arg + 11, nullptr, 10) == 2 ? 2 : 1;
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
