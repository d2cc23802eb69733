// Applying and saving a session in a file that holds many sessions (the
// argument), on a file in a temporary folder of the build machine's disk:
// each save replaces the file (temporary file, fsync, rename).
#include "bench/BenchmarkMain.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A file with count sessions of all eighteen keys, listed in [Sessions].
QByteArray SessionsFile(int count)
{
    const auto name = [](int i) { return QByteArrayLiteral("session-") + QByteArray::number(i); };
    QByteArray text = "[Sessions]\n";
    for (int i = 0; i < count; ++i)
        text += name(i) + "= \n";
    text += "[Options]\nHints=True\n";
    for (int i = 0; i < count; ++i) {
        text += "[" + name(i) + "]\n";
        for (const char* key : {"Port1", "Port2", "Baud1", "Baud2", "Parity1", "Parity2", "Data1", "Data2", "Stop1",
                                "Stop2", "HSK1", "HSK2", "Mode1", "Mode2"})
            text += QByteArray(key) + "=" + QByteArray::number(i % 3) + "\n";
        for (const char* key : {"RTS1", "RTS2", "DTR1", "DTR2"})
            text += QByteArray(key) + "=False\n";
    }
    return text;
}

struct SessionFixture {
    explicit SessionFixture(int count)
    {
        const QString path = folder.filePath(QStringLiteral("Zandrel.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(SessionsFile(count));
        file.close();
        window = std::make_unique<TTermMain>();
        window->IniEditor().SetFileName(path);
        window->SetSessionName(QStringLiteral("session-%1").arg(count / 2));
    }
    QTemporaryDir folder;
    std::unique_ptr<TTermMain> window;
};

void BM_SaveSession(benchmark::State& state)
{
    SessionFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        fixture.window->SaveSession();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveSession)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ApplySession(benchmark::State& state)
{
    SessionFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        fixture.window->ApplySession();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplySession)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApplication(argc, argv);
}
