#pragma once
// Shared pieces of the benchmark programs' main. UUCP lock files go to a
// private folder removed at exit, never the machine's /var/lock, so a killed
// run leaves no stale locks for other programs.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

// Points ZANDREL_LOCK_DIR at a fresh folder for the life of the object; a
// program that cannot have one exits with 1 at once.
class TPrivateLockFolder {
public:
    TPrivateLockFolder()
    {
        if (!folder_.isValid()) {
            std::fprintf(stderr, "cannot create a private lock folder\n");
            std::exit(1);
        }
        qputenv("ZANDREL_LOCK_DIR", QFile::encodeName(folder_.path()));
    }

private:
    QTemporaryDir folder_{QDir::tempPath() + "/zandrel-locks-XXXXXX"};
};

// Benchmarks draw offscreen unless the caller chose a platform.
inline void UseOffscreenPlatformByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the registered benchmarks once the application exists. Returns the
// exit code, 1 for arguments the benchmark library does not know.
inline int RunRegisteredBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The registered benchmarks run inside an offscreen QApplication. Returns the
// exit code, 1 for arguments the benchmark library does not know.
inline int RunBenchmarksInApplication(int argc, char** argv)
{
    UseOffscreenPlatformByDefault();
    const TPrivateLockFolder lockFolder;
    QApplication application(argc, argv);
    return RunRegisteredBenchmarks(argc, argv);
}
