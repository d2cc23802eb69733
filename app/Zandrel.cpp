#include "app/Zandrel.h"

#include "app/Main.h"
#include "app/ProgramOptions.h"
#include "app/ZandrelApplication.h"
#include "app/ZandrelWindows.h"
#include "kit/Korvane.h"
#include "platform/serial/EventLoopWait.h"
#include "platform/serial/OpenWait.h"
#include "platform/system/ErrorLine.h"
#include "kit/Korvanemisc.h"
#include "platform/gui/TerminationSignals.h"

#include <QSessionManager>
#include "serial/ProgramIni.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

// The command line before Qt has seen it: --help and --version need no
// display. Returns the exit code when the program is not to run.
std::optional<int> HandleProgramOptions(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);
    const TProgramOptions options = ParseProgramOptions(arguments);
    switch (options.Action) {
    case TStartAction::Run:
        return std::nullopt;
    case TStartAction::Help:
        std::fputs(UsageText(QFile::decodeName(QByteArray::fromStdString(DescribeProgramIni(ProgramIni()))))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return EXIT_SUCCESS;
    case TStartAction::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return EXIT_SUCCESS;
    case TStartAction::Refuse:
        PrintErrorLine(options.Error.toLocal8Bit().constData());
        return 2;
    }
    return std::nullopt;
}

} // namespace

int RunZandrel(int argc, char** argv)
{
    if (const std::optional<int> exitCode = HandleProgramOptions(argc, argv))
        return *exitCode;
    ZandrelApplication application(argc, argv);
    // A connect to a slow network port keeps the window painting.
    SetOpenWaitHook(WaitInEventLoop);
    // The kit's start-up needs the application object for its timer, and
    // runs before any window exists.
    try {
        KitStartup();
    } catch (const std::exception& error) {
        PrintErrorLine(error.what());
        return EXIT_FAILURE;
    }
    IdentifyApplication(application);

    // Before the windows: a signal during start-up waits until the event loop runs.
    TTerminationSignals termination;
    int result = 0;
    {
        ZandrelWindows windows;
        TTermMain* window = &windows.Main();
        QObject::connect(&termination, &TTerminationSignals::Requested, window, [window](int) { window->EndRun(); });
#if QT_CONFIG(sessionmanager)
        QObject::connect(&application, &QGuiApplication::commitDataRequest, window,
                         [window](QSessionManager&) { window->CommitData(); });
#endif
        QObject::connect(&application, &QCoreApplication::aboutToQuit, window, [window] { window->EndRun(); });
        // Temporaries of the sessions' file that a killed run left behind.
        windows.Main().IniEditor().RemoveStaleTemporaries();
        result = application.exec();
    }
    KitShutdown();
    return result;
}
