// Receive display throughput and memory.
//
//   DisplayBench                      throughput benchmarks, then the memory
//                                     measurement (one child process per mode)
//   DisplayBench --memory-only        only the memory measurement
//   DisplayBench --no-memory          only the throughput benchmarks
//   DisplayBench --memory-mib=N       received size for the memory measurement
//                                     (default 100)
//   DisplayBench --memory-mode=M      (child) receive N MiB in mode M, print
//                                     peak resident bytes per received byte
//
// Throughput: AppendReceived into one channel in batches of 64 KiB, once with
// a live LineDisplay (offscreen) and the event loop run after each batch, as
// after each batch of the receive handler (the display repaints when its
// frame is due), and once into the model alone. Redraw: a mode change over a
// 10 MiB received-data buffer. The data are pseudo-random bytes (all 256
// values, so ASCII mode sees CR, LF and control codes).
#include "bench/BenchmarkMain.h"
#include "app/ChannelData.h"
#include "platform/display/LineDisplay.h"
#include "platform/display/LineStore.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kBatch = 64 * 1024;
const char* const kModeNames[] = {"ASCII", "HEX", "both"};

struct Random {
    std::uint32_t state = 0x9E3779B9u;
    std::uint8_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::uint8_t>(state >> 24);
    }
};

const std::vector<std::uint8_t>& TestData()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> bytes(4 * kMiB);
        Random random;
        for (auto& b : bytes)
            b = random.Next();
        return bytes;
    }();
    return data;
}

// A channel whose receive display is a shown widget (offscreen).
struct LiveChannel {
    LiveChannel()
    {
        receive.resize(448, 298);
        receive.show();
    }
    LineDisplay receive;
    LineDisplay transmit;
    ChannelData channel{receive.Lines(), transmit.Lines()};
};

void AppendBatches(benchmark::State& state, ChannelData& channel, bool window)
{
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    channel.SetMode(mode);
    const std::vector<std::uint8_t>& data = TestData();
    std::size_t at = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        const std::uint8_t* batch = data.data() + at;
        for (std::size_t i = 0; i < kBatch; ++i)
            channel.AppendReceived(batch[i]);
        if (window)
            QApplication::processEvents();
        at = (at + kBatch) % data.size();
        total += kBatch;
        if (channel.Received().Size() >= 64 * kMiB) {
            state.PauseTiming();
            channel.ClearRx();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.SetLabel(kModeNames[mode]);
}

// Into a live display: the event loop runs (and repaints) after each batch.
void BM_AppendReceived(benchmark::State& state)
{
    LiveChannel live;
    ChannelData& channel = live.channel;
    AppendBatches(state, channel, true);
}
BENCHMARK(BM_AppendReceived)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Into the display model alone: buffer and drawing rules, no painting.
void BM_AppendReceivedModel(benchmark::State& state)
{
    LineStore receive;
    LineStore transmit;
    ChannelData channel(receive, transmit);
    AppendBatches(state, channel, false);
}
BENCHMARK(BM_AppendReceivedModel)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ModeChangeRedraw10MiB(benchmark::State& state)
{
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    LiveChannel live;
    ChannelData& channel = live.channel;
    const std::vector<std::uint8_t>& data = TestData();
    for (std::size_t i = 0; i < 10 * kMiB; ++i)
        channel.AppendReceived(data[i % data.size()]);
    QApplication::processEvents();
    for (auto _ : state) {
        channel.SetMode(mode);
        channel.Redraw();
        QApplication::processEvents();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 10 * kMiB));
    state.SetLabel(kModeNames[mode]);
}
BENCHMARK(BM_ModeChangeRedraw10MiB)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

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

// "VmRSS" or "VmHWM" of this process in bytes, or 0 when unreadable.
std::size_t StatusBytes(const char* key)
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) {
        std::fprintf(stderr, "fopen /proc/self/status: %s\n", std::strerror(errno));
        return 0;
    }
    char line[256];
    std::size_t kib = 0;
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':')
            kib = std::strtoull(line + keyLength + 1, nullptr, 10);
    }
    std::fclose(file);
    return kib * 1024;
}

// Child: receive mib MiB in one mode without a window and print the peak
// resident set growth per received byte.
int MeasureMemory(int mode, std::size_t mib)
{
    const std::size_t baseline = StatusBytes("VmRSS");
    const std::size_t bytes = mib * kMiB;
    {
        LineStore receive;
        LineStore transmit;
        ChannelData channel(receive, transmit);
        channel.SetMode(static_cast<std::uint8_t>(mode));
        Random random;
        for (std::size_t i = 0; i < bytes; ++i)
            channel.AppendReceived(random.Next());
        const std::size_t peak = StatusBytes("VmHWM");
        if (baseline == 0 || peak == 0)
            return 1;
        std::printf("%s %zu %zu %zu %d\n", kModeNames[mode % 3], bytes, baseline, peak, receive.Count());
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
    std::printf("\nPeak resident memory per received byte, %zu MiB received, one process per mode:\n", mib);
    std::printf("%-6s %12s %12s %10s %14s\n", "mode", "baseline MiB", "peak MiB", "lines", "bytes per byte");
    int status = 0;
    for (int mode : {1, 2, 0}) {
        const std::string command =
            "'" + self + "' --memory-mode=" + std::to_string(mode) + " --memory-mib=" + std::to_string(mib);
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
            std::fprintf(stderr, "memory measurement for mode %d failed\n", mode);
            status = 1;
            continue;
        }
        std::printf("%-6s %12.1f %12.1f %10d %14.2f\n", name, static_cast<double>(baseline) / kMiB,
                    static_cast<double>(peak) / kMiB, lines,
                    static_cast<double>(peak - baseline) / static_cast<double>(bytes));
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
    if (TakeOption(argc, argv, "--memory-mode", value))
        return MeasureMemory(std::atoi(value.c_str()), mib);
    if (TakeOption(argc, argv, "--memory-only", value))
        return ReportMemory(mib);
    const bool memory = !TakeOption(argc, argv, "--no-memory", value);

    if (const int failed = RunBenchmarksInApplication(argc, argv))
        return failed;
    return memory ? ReportMemory(mib) : 0;
}
