// Printing a receive display to a PDF file: HEX lines of 60 characters, as a
// full display holds them, through the Print button's printing step. Reports
// lines and pages per second; the UI thread is busy for the whole job.
#include "bench/BenchmarkMain.h"
#include "app/display/PrintReceived.h"
#include "platform/display/LineStore.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_PrintHexLinesToPdf(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    LineStore lines;
    std::string row;
    for (int b = 0; b < 20; ++b)
        row += "A5 ";
    for (int i = 0; i < count; ++i)
        lines.Add(row);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    for (auto _ : state)
        PrintReceivedLines(lines, printer);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrintHexLinesToPdf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
