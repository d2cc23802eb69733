#pragma once
// Shared body of the benchmark programs' main: the registered benchmarks run
// inside an offscreen QApplication. Returns the exit code, 1 for arguments
// the benchmark library does not know.
#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunBenchmarksInApplication(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
