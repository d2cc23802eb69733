// Printing a receive display to a PDF file.
//
//   PrintBench                                 both benchmarks
//   PrintBench --print-mib=1024 --print-seconds=20 --benchmark_filter=Background
//
// BM_PrintHexLinesToPdf: HEX lines of 60 characters, as a full display holds
// them ("A5 " twenty times, or random/1: of pseudo-random bytes), through the synchronous printing step (PrintReceivedLines) on the
// calling thread. Reports lines per second.
//
// BM_PrintHexInBackground: a display holding --print-mib MiB (default 16) of
// pseudo-random bytes in HEX printed as the Print button does (ReceivedPrint,
// off the UI thread), stopped after --print-seconds (default: when done).
// Reports lines per second, the longest gap of a 5 ms timer on the UI thread
// (ui_gap_max_ms) and whether the job ran to its end.
#include "bench/BenchmarkMain.h"
#include "app/display/ChannelData.h"
#include "app/display/PrintReceived.h"
#include "app/print/ReceivedPrint.h"
#include "platform/display/LineStore.h"
#include "tests/support/RandomBytes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::size_t gPrintMiB = 16;
double gPrintSeconds = 0;

void UsePdfIn(QPrinter& printer, const QTemporaryDir& dir)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
}

void BM_PrintHexLinesToPdf(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool random = state.range(1) != 0;
    LineStore lines;
    const std::vector<std::uint8_t> bytes = RandomBytes(std::size_t{20} * static_cast<std::size_t>(count));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string row;
    for (int i = 0; i < count; ++i) {
        row.clear();
        for (std::size_t b = 0; b < 20; ++b) {
            const std::uint8_t v = random ? bytes[std::size_t(i) * 20 + b] : 0xA5;
            row += kHex[v >> 4];
            row += kHex[v & 15];
            row += ' ';
        }
        lines.Add(row);
    }
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    UsePdfIn(printer, dir);
    for (auto _ : state)
        PrintReceivedLines(lines, printer);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrintHexLinesToPdf)->ArgNames({"lines", "random"})->Args({1000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintHexInBackground(benchmark::State& state)
{
    LineStore rx;
    LineStore tx;
    ChannelData channel(rx, tx);
    channel.SetMode(1);
    const std::size_t chunk = std::size_t{16} << 20;
    const std::vector<std::uint8_t> bytes = RandomBytes(chunk);
    for (std::size_t done = 0; done < gPrintMiB << 20; done += chunk)
        channel.AppendReceived(bytes.data(), std::min(chunk, (gPrintMiB << 20) - done));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    UsePdfIn(printer, dir);
    ReceivedPrint print(printer, nullptr);
    for (auto _ : state) {
        bool failed = false;
        QEventLoop loop;
        print.Start(
            channel, 1, [](const QString&) {},
            [&](const QString& error) {
                failed = !error.isEmpty();
                loop.quit();
            });
        QElapsedTimer since;
        since.start();
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 worstGap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, since.restart() - 5);
            if (gPrintSeconds > 0 && static_cast<double>(elapsed.elapsed()) > gPrintSeconds * 1000)
                print.Stop();
        });
        tick.start(5);
        loop.exec();
        const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
        const bool stopped = gPrintSeconds > 0 && seconds > gPrintSeconds;
        state.SetIterationTime(seconds);
        state.counters["lines/s"] = static_cast<double>(print.LinesPrinted()) / seconds;
        state.counters["ui_gap_max_ms"] = static_cast<double>(worstGap);
        state.counters["done"] = stopped ? 0 : 1;
        state.counters["lines"] = rx.Count();
        if (failed)
            state.SkipWithError("the print job failed");
    }
}
BENCHMARK(BM_PrintHexInBackground)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes --print-mib=N and --print-seconds=S out of the arguments.
void TakeOwnArguments(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--print-mib=", 12) == 0) {
            gPrintMiB = std::max<std::size_t>(1, std::strtoull(argv[i] + 12, nullptr, 10));
            continue;
        }
        if (std::strncmp(argv[i], "--print-seconds=", 16) == 0) {
            gPrintSeconds = std::strtod(argv[i] + 16, nullptr);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char** argv)
{
    TakeOwnArguments(argc, argv);
    return RunBenchmarksInApplication(argc, argv);
}
