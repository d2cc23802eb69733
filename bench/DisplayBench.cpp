// Receive display throughput, mode changes and memory.
//
//   DisplayBench                      throughput benchmarks, then the memory
//                                     measurement (one child process per case)
//   DisplayBench --memory-only        only the memory measurement
//   DisplayBench --no-memory          only the benchmarks
//   DisplayBench --memory-mib=N       received size for the memory measurement
//                                     (default 100)
//   DisplayBench --memory-mode=M --memory-data=random|text|colour|runs
//                [--memory-options=on]
//                                     (child) receive N MiB in mode M, then
//                                     change the mode and back; print peak
//                                     resident bytes per received byte (with
//                                     UTF-8 and colours on)
//
// Data: pseudo-random bytes (all 256 values, so ASCII sees CR, LF and control
// codes), text lines of 70 bytes (68 characters, CR, LF), a coloured boot
// log (colour) and colour runs across short lines (runs).
//
// AppendReceived: blocks of 64 KiB into one channel (the window's receive
// handler passes up to TComThread::kBatchBytes at once), once with a live
// LineDisplay (offscreen) and the event loop run after each block (the display repaints when its frame is due), and
// once into the model alone; also byte by byte into the model, for
// comparison. AppendColour: a coloured boot log the same way, with the
// text options off and on. ModeChange: a mode change over a 10 or 100 MiB received-data
// buffer with a live display, the rebuild in slices from the event loop as in
// the window, timed until the display has caught up; a thread posts an event
// every 5 ms meanwhile and post_max_ms is the longest any waited.
// OptionsChange: the same for turning UTF-8, colours or both on (and,
// untimed, off again) over a coloured boot log of 10 or 100 MiB in ASCII;
// ModeChangeDecoded: HEX to ASCII over 100 MiB of it with both on.
#include "bench/BenchmarkMain.h"
#include "bench/FloodSupport.h"
#include "app/display/ChannelData.h"
#include "platform/display/LineDisplay.h"
#include "platform/display/LineStore.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kBlock = 64 * 1024;
const char* const kModeNames[] = {"ASCII", "HEX", "both"};

const std::vector<std::uint8_t>& TestData()
{
    static const std::vector<std::uint8_t> data = flood::RandomBytes(4 * kMiB);
    return data;
}

// A channel whose receive display is a shown widget (offscreen); a long mode
// change goes on in slices from the event loop, as in the window.
struct LiveChannel {
    LiveChannel()
    {
        receive.resize(448, 298);
        receive.show();
        channel.SetRebuildScheduler(
            [this] { QTimer::singleShot(0, &receive, [this] { channel.ContinueRebuild(); }); });
    }
    LineDisplay receive;
    LineDisplay transmit;
    ChannelData channel{receive.Lines(), transmit.Lines()};
};

void Receive(ChannelData& channel, const std::vector<std::uint8_t>& data, std::size_t total)
{
    for (std::size_t at = 0; at < total;) {
        const std::size_t from = at % data.size();
        const std::size_t n = std::min({kBlock, total - at, data.size() - from});
        channel.AppendReceived(data.data() + from, n);
        at += n;
    }
}

enum class Calls { Block, ByteByByte };

void AppendBlocks(benchmark::State& state, ChannelData& channel, bool window, Calls calls)
{
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    channel.SetMode(mode);
    const std::vector<std::uint8_t>& data = TestData();
    std::size_t at = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        const std::uint8_t* block = data.data() + at;
        if (calls == Calls::Block) {
            channel.AppendReceived(block, kBlock);
        } else {
            for (std::size_t i = 0; i < kBlock; ++i)
                channel.AppendReceived(block[i]);
        }
        if (window)
            QApplication::processEvents();
        at = (at + kBlock) % data.size();
        total += kBlock;
        if (channel.Received().Size() >= 64 * kMiB) {
            state.PauseTiming();
            channel.ClearRx();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.SetLabel(kModeNames[mode]);
}

// Into a live display: the event loop runs (and repaints) after each block.
void BM_AppendReceived(benchmark::State& state)
{
    LiveChannel live;
    AppendBlocks(state, live.channel, true, Calls::Block);
}
BENCHMARK(BM_AppendReceived)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Into the display model alone: buffer and drawing rules, no painting.
void AppendIntoModel(benchmark::State& state, Calls calls)
{
    LineStore receive;
    LineStore transmit;
    ChannelData channel(receive, transmit);
    AppendBlocks(state, channel, false, calls);
}

void BM_AppendReceivedModel(benchmark::State& state)
{
    AppendIntoModel(state, Calls::Block);
}
BENCHMARK(BM_AppendReceivedModel)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The same bytes through the one-byte AppendReceived.
void BM_AppendReceivedByteByByte(benchmark::State& state)
{
    AppendIntoModel(state, Calls::ByteByByte);
}
BENCHMARK(BM_AppendReceivedByteByByte)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// A coloured boot log in 64 KiB blocks into ASCII, with the text options
// off (argument 0) and with UTF-8 and colours (1); live (second argument 1:
// the event loop runs and repaints after each block) or into the model.
void BM_AppendColour(benchmark::State& state)
{
    static const std::vector<std::uint8_t> data = flood::ColourLines(4 * kMiB);
    const bool on = state.range(0) != 0;
    const bool window = state.range(1) != 0;
    LiveChannel live;
    ChannelData& channel = live.channel;
    channel.SetMode(0);
    if (on)
        channel.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
    std::size_t at = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        channel.AppendReceived(data.data() + at, kBlock);
        if (window)
            QApplication::processEvents();
        at = (at + kBlock) % data.size();
        total += kBlock;
        if (channel.Received().Size() >= 64 * kMiB) {
            state.PauseTiming();
            channel.ClearRx();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.SetLabel(std::string(on ? "UTF-8 and colours" : "options off") + (window ? ", live" : ", model"));
}
BENCHMARK(BM_AppendColour)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Posts an event to the UI thread every 5 ms and keeps the longest time one
// waited to be handled.
class PostProbe {
public:
    PostProbe()
        : thread_([this] {
            while (!stop_) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    qApp,
                    [this, sent] {
                        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                        std::lock_guard<std::mutex> lock(mutex_);
                        worst_ = std::max(worst_, ms);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~PostProbe()
    {
        stop_ = true;
        thread_.join();
        // Events still queued refer to this probe.
        QApplication::processEvents();
    }
    PostProbe(const PostProbe&) = delete;
    PostProbe& operator=(const PostProbe&) = delete;

    double TakeWorst()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const double worst = worst_;
        worst_ = 0;
        return worst;
    }

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    double worst_ = 0;
    std::thread thread_;
};

// Each iteration sets the channel back (`back`, untimed) and then times
// `forth`, both with the redraw to its last slice and the repaint; returns
// the longest wait of a posted event during the timed changes.
template <typename Back, typename Forth>
double TimeChanges(benchmark::State& state, LiveChannel& live, Back&& back, Forth&& forth)
{
    ChannelData& channel = live.channel;
    const auto redraw = [&] {
        channel.Redraw();
        while (channel.Rebuilding())
            QApplication::processEvents();
    };
    PostProbe probe;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        back();
        redraw();
        QApplication::processEvents();
        probe.TakeWorst();
        state.ResumeTiming();
        forth();
        redraw();
        live.receive.Flush();
        state.PauseTiming();
        // Events posted during the change have been handled by now.
        QApplication::processEvents();
        worst = std::max(worst, probe.TakeWorst());
        state.ResumeTiming();
    }
    return worst;
}

// Arguments: target mode, MiB received (in HEX, or ASCII for a change to HEX
// or both).
void BM_ModeChange(benchmark::State& state)
{
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    const auto mib = static_cast<std::size_t>(state.range(1));
    const std::uint8_t other = mode == 1 ? 0 : 1;
    LiveChannel live;
    ChannelData& channel = live.channel;
    channel.SetMode(other);
    Receive(channel, TestData(), mib * kMiB);
    QApplication::processEvents();
    const double worst = TimeChanges(
        state, live, [&] { channel.SetMode(other); }, [&] { channel.SetMode(mode); });
    state.counters["post_max_ms"] = worst;
    state.counters["lines"] = live.receive.Lines().Count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mib * kMiB));
    state.SetLabel(std::string("to ") + kModeNames[mode] + ", " + std::to_string(mib) + " MiB");
}
BENCHMARK(BM_ModeChange)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({2, 10})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({2, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The text option changes OptionsChange times, from Latin-1 with escapes
// shown: the set, the escape choice, or both.
struct OptionsCase {
    const char* name;
    TextOptions on;
};
constexpr OptionsCase kOptionsCases[] = {
    {"UTF-8 and colours on", {CharacterSet::Utf8, AnsiEscapes::Colours}},
    {"UTF-8 on", {CharacterSet::Utf8, AnsiEscapes::Show}},
    {"colours on", {CharacterSet::Latin1, AnsiEscapes::Colours}},
};

// Arguments: case of kOptionsCases, MiB of a coloured boot log received in
// ASCII.
void BM_OptionsChange(benchmark::State& state)
{
    const OptionsCase& change = kOptionsCases[state.range(0)];
    const auto mib = static_cast<std::size_t>(state.range(1));
    LiveChannel live;
    ChannelData& channel = live.channel;
    channel.SetMode(0);
    Receive(channel, flood::ColourLines(4 * kMiB), mib * kMiB);
    QApplication::processEvents();
    const double worst = TimeChanges(
        state, live, [&] { channel.SetOptions({}); }, [&] { channel.SetOptions(change.on); });
    state.counters["post_max_ms"] = worst;
    state.counters["lines"] = live.receive.Lines().Count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mib * kMiB));
    state.SetLabel(std::string(change.name) + ", " + std::to_string(mib) + " MiB");
}
BENCHMARK(BM_OptionsChange)
    ->Args({0, 10})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({2, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Argument: MiB of a coloured boot log. A mode change from HEX to ASCII
// with UTF-8 and colours on: the rebuild reads every byte through the decoder.
void BM_ModeChangeDecoded(benchmark::State& state)
{
    const auto mib = static_cast<std::size_t>(state.range(0));
    LiveChannel live;
    ChannelData& channel = live.channel;
    channel.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
    channel.SetMode(1);
    Receive(channel, flood::ColourLines(4 * kMiB), mib * kMiB);
    QApplication::processEvents();
    const double worst =
        TimeChanges(state, live, [&] { channel.SetMode(1); }, [&] { channel.SetMode(0); });
    state.counters["post_max_ms"] = worst;
    state.counters["lines"] = live.receive.Lines().Count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mib * kMiB));
    state.SetLabel("to ASCII with UTF-8 and colours, " + std::to_string(mib) + " MiB");
}
BENCHMARK(BM_ModeChangeDecoded)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

// One repaint of a full receive display after a change of its last line:
// what each frame costs on top of drawing (the display repaints at most once
// per frame while bytes keep coming).
void BM_Repaint(benchmark::State& state)
{
    LiveChannel live;
    ChannelData& channel = live.channel;
    channel.SetMode(static_cast<std::uint8_t>(state.range(0)));
    for (std::size_t i = 0; i < 100000; ++i)
        channel.AppendReceived(static_cast<std::uint8_t>(i));
    QApplication::processEvents();
    std::uint8_t b = 0;
    for (auto _ : state) {
        channel.AppendReceived(b++);
        live.receive.Flush();
        live.receive.viewport()->repaint();
    }
    state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_Repaint)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

std::size_t StatusBytes(const char* field)
{
    return static_cast<std::size_t>(flood::StatusBytes(field));
}

// Child: receive mib MiB in one mode without a window, in blocks of 64 KiB
// made as they come (the data are not held twice), then change the mode and
// back; print the peak resident set growth per received byte.
int MeasureMemory(int mode, const std::string& data, bool options, std::size_t mib)
{
    const std::vector<std::uint8_t> pattern = data == "text"     ? flood::TextLines(70 * 1000)
                                              : data == "colour" ? flood::ColourLines(kMiB)
                                              : data == "runs"   ? flood::ColourRuns(kMiB)
                                                                 : flood::RandomBytes(kMiB);
    const std::size_t baseline = StatusBytes("VmRSS:");
    const std::size_t bytes = mib * kMiB;
    {
        LineStore receive;
        LineStore transmit;
        ChannelData channel(receive, transmit);
        channel.SetMode(static_cast<std::uint8_t>(mode));
        if (options)
            channel.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
        Receive(channel, pattern, bytes);
        const int lines = receive.Count();
        channel.SetMode(static_cast<std::uint8_t>((mode + 1) % 3));
        channel.Redraw();
        channel.SetMode(static_cast<std::uint8_t>(mode));
        channel.Redraw();
        const std::size_t peak = StatusBytes("VmHWM:");
        if (baseline == 0 || peak == 0 || receive.Count() != lines || channel.Received().Size() != bytes)
            return 1;
        std::printf("%s %zu %zu %zu %d\n", kModeNames[mode % 3], bytes, baseline, peak, lines);
    }
    return 0;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0) {
        std::fprintf(stderr, "readlink /proc/self/exe: %s\n", std::strerror(errno));
        return {};
    }
    return std::string(path, static_cast<std::size_t>(n));
}

int ReportMemory(std::size_t mib)
{
    const std::string self = SelfPath();
    if (self.empty())
        return 1;
    std::printf("\nPeak resident memory per received byte, %zu MiB received, then a mode change and back;"
                " one process per case:\n",
                mib);
    std::printf("%-6s %-7s %-8s %12s %12s %10s %14s\n", "mode", "data", "options", "baseline MiB", "peak MiB",
                "lines", "bytes per byte");
    int status = 0;
    struct Case {
        const char* data;
        int mode;
        bool options;
    };
    const Case cases[] = {{"random", 1, false}, {"random", 2, false}, {"random", 0, false},
                          {"text", 1, false},   {"text", 2, false},   {"text", 0, false},
                          {"random", 0, true},  {"colour", 0, false}, {"colour", 0, true},
                          {"runs", 0, false},   {"runs", 0, true}};
    for (const auto& [data, mode, options] : cases) {
        {
            const std::string command = "'" + self + "' --memory-mode=" + std::to_string(mode)
                                        + " --memory-data=" + data + " --memory-mib=" + std::to_string(mib)
                                        + (options ? " --memory-options=on" : "");
            FILE* child = popen(command.c_str(), "r");
            if (!child) {
                std::fprintf(stderr, "popen: %s\n", std::strerror(errno));
                return 1;
            }
            char name[16] = {};
            std::size_t bytes = 0;
            std::size_t baseline = 0;
            std::size_t peak = 0;
            int lines = 0;
            const int fields = std::fscanf(child, "%15s %zu %zu %zu %d", name, &bytes, &baseline, &peak, &lines);
            if (pclose(child) != 0 || fields != 5 || bytes == 0) {
                std::fprintf(stderr, "memory measurement for mode %d, %s data failed\n", mode, data);
                status = 1;
                continue;
            }
            std::printf("%-6s %-7s %-8s %12.1f %12.1f %10d %14.3f\n", name, data, options ? "on" : "off",
                        static_cast<double>(baseline) / kMiB,
                        static_cast<double>(peak) / kMiB, lines,
                        static_cast<double>(peak - baseline) / static_cast<double>(bytes));
        }
    }
    return status;
}

bool TakeOption(int& argc, char** argv, const char* name, std::string& value)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) != 0)
            continue;
        value = argv[i][length] == '=' ? argv[i] + length + 1 : "";
        for (int k = i; k + 1 < argc; ++k)
            argv[k] = argv[k + 1];
        --argc;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string value;
    std::size_t mib = 100;
    if (TakeOption(argc, argv, "--memory-mib", value))
        mib = std::strtoull(value.c_str(), nullptr, 10);
    std::string data = "random";
    if (TakeOption(argc, argv, "--memory-data", value))
        data = value;
    const bool options = TakeOption(argc, argv, "--memory-options", value) && value == "on";
    if (TakeOption(argc, argv, "--memory-mode", value))
        return MeasureMemory(std::atoi(value.c_str()), data, options, mib);
    if (TakeOption(argc, argv, "--memory-only", value))
        return ReportMemory(mib);
    const bool memory = !TakeOption(argc, argv, "--no-memory", value);

    if (const int failed = RunBenchmarksInApplication(argc, argv))
        return failed;
    return memory ? ReportMemory(mib) : 0;
}
