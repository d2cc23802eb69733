// Cost of recording on the writer thread's side: encoding reads of 4 KiB
// (the size a pseudo-terminal gives) as pcapng packets and as text log lines,
// bytes of input per second; and one Push of the UI thread into a file's
// queue with its writer thread running.
#include "bench/BenchmarkMain.h"
#include "platform/record/LogFormat.h"
#include "platform/record/PcapngFormat.h"
#include "platform/record/RecordFile.h"

#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::size_t kReadBytes = 4096;

TRecordEvent Read()
{
    TRecordEvent event;
    event.Bytes.resize(kReadBytes);
    for (std::size_t i = 0; i < kReadBytes; ++i)
        event.Bytes[i] = static_cast<std::uint8_t>(i * 31);
    event.Stamp = StampNow();
    return event;
}

template <typename Format>
void Encode(benchmark::State& state)
{
    Format format;
    const TRecordEvent event = Read();
    std::vector<std::uint8_t> out;
    out.reserve(1 << 20);
    for (auto _ : state) {
        format.Encode(event, out);
        if (out.size() > (1u << 20) - 32 * kReadBytes)
            out.clear();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReadBytes));
}
BENCHMARK(Encode<TPcapngFormat>)->Name("EncodePcapng");
BENCHMARK(Encode<TTextLogFormat>)->Name("EncodeTextLog");

// The UI thread's share: one event made and pushed, the file written to
// /dev/null meanwhile. Iterations fixed below what the queue holds, since the
// loop pushes faster than any line delivers.
void PushToQueue(benchmark::State& state)
{
    QObject context;
    TSysResult error;
    auto file = TRecordFile::Open("/dev/null", TRecordFile::TMode::Append, std::make_unique<TPcapngFormat>(),
                                  &context, {}, error);
    if (!file) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    const TRecordEvent event = Read();
    for (auto _ : state) {
        if (!file->Push(std::make_shared<const TRecordEvent>(event)))
            state.SkipWithError("queue full");
    }
    file->Finish();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReadBytes));
}
BENCHMARK(PushToQueue)->Iterations(10000);

}

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
