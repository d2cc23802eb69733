// Find over stored bytes: throughput of each kind of pattern over 1 GiB (by
// default) of pseudo-random bytes in a ByteChunks, searched through a
// snapshot as the find bar does (no match, so every byte is read), and the
// posted-event delay of the UI thread while a count runs on its thread.
//
//   FindBench [--mib=N] [benchmark options]
//
// bytes_per_second is the figure to read. EventDelay reports the longest
// delay of a 5 ms timer during a count of the whole buffer (max_delay_ms).
#include "bench/BenchmarkMain.h"
#include "platform/display/ByteChunks.h"
#include "platform/display/ByteSnapshot.h"
#include "platform/gui/BackgroundTask.h"
#include "platform/search/FindPattern.h"
#include "platform/search/SnapshotSearch.h"
#include "tests/support/RandomBytes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <memory>
#include <variant>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
std::size_t gMiB = 1024;

const ByteSnapshot& Stored()
{
    static const auto snapshot = [] {
        auto chunks = std::make_unique<ByteChunks>();
        const auto block = RandomBytes(64 * kMiB);
        for (std::size_t done = 0; done < gMiB * kMiB; done += block.size())
            chunks->Append(block.data(), std::min(block.size(), gMiB * kMiB - done));
        ByteSnapshot s;
        chunks->AddTo(s, 0, chunks->Size());
        return s; // the snapshot keeps the blocks
    }();
    return snapshot;
}

std::unique_ptr<Matcher> Compile(FindKind kind, const char* text, LetterCase letterCase)
{
    auto compiled = CompileFindPattern({kind, text, letterCase});
    if (compiled.index() != 0)
        return nullptr;
    return std::move(std::get<0>(compiled));
}

void Search(benchmark::State& state, FindKind kind, const char* text, LetterCase letterCase)
{
    const ByteSnapshot& bytes = Stored();
    auto matcher = Compile(kind, text, letterCase);
    if (!matcher) {
        state.SkipWithError("pattern refused");
        return;
    }
    std::size_t matches = 0;
    for (auto _ : state)
        matches = CountMatches(bytes, *matcher);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.Size()));
    state.counters["matches"] = static_cast<double>(matches);
}

void EventDelay(benchmark::State& state)
{
    const ByteSnapshot& bytes = Stored();
    QObject context;
    for (auto _ : state) {
        BackgroundTask task(&context);
        auto matcher = std::shared_ptr<Matcher>(Compile(FindKind::Regex, "ERR(OR)? [0-9]{3}", LetterCase::Ignore));
        QEventLoop loop;
        task.Start(
            [&bytes, matcher](const std::atomic<bool>& stop, const BackgroundTask::Progress& progress) {
                CountMatches(bytes, *matcher, SearchControl{&stop, progress});
            },
            {}, [&loop](const BackgroundTask::End&) { loop.quit(); });
        qint64 worst = 0;
        QElapsedTimer since;
        since.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { worst = std::max(worst, since.restart() - 5); });
        tick.start(5);
        loop.exec();
        state.counters["max_delay_ms"] = static_cast<double>(worst);
    }
}

} // namespace

BENCHMARK_CAPTURE(Search, TextExact, FindKind::Text, "needle in a haystack", LetterCase::Exact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, TextIgnoreCase, FindKind::Text,
                  "N\xC9"
                  "EDLE in a haystack",
                  LetterCase::Ignore)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, Hex, FindKind::Hex, "0D 0A 1B 5B 33 31 6D", LetterCase::Exact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, RegexLiteralStart, FindKind::Regex, "ERR(OR)? [0-9]{3}", LetterCase::Exact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, RegexIgnoreCase, FindKind::Regex, "ERR(OR)? [0-9]{3}", LetterCase::Ignore)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, RegexClassStart, FindKind::Regex, "[0-9]{4}-[0-9]{2}", LetterCase::Exact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EventDelay)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--mib=", 6) == 0) {
            gMiB = std::strtoull(argv[i] + 6, nullptr, 10);
            for (int k = i; k + 1 < argc; ++k)
                argv[k] = argv[k + 1];
            --argc;
            --i;
        }
    }
    return RunBenchmarksInApplication(argc, argv);
}
