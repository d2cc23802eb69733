#include "app/Zandrel.h"

#include "app/DLGSelect.h"
#include "app/DlgSess.h"
#include "app/InfoDlg.h"
#include "app/Main.h"
#include "app/ZandrelApplication.h"
#include "kit/Korvane.h"
#include "serial/FSerPort.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

constexpr QLatin1StringView kApplicationTitle("Norvik Dual Terminal");

} // namespace

int RunZandrel(int argc, char** argv)
{
    ZandrelApplication application(argc, argv);
    // The kit's start-up needs the application object for its timer, and
    // runs before any window exists.
    try {
        KitStartup();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zandrel: %s\n", error.what());
        return EXIT_FAILURE;
    }
    // The application's name is its title. A display name would be appended
    // to every window caption on X11, which must read exactly as set.
    application.setApplicationName(kApplicationTitle);

    // The windows in their order; the first is the main window, visible from
    // its creation on, the others stay hidden until they are shown modally.
    auto termMain = std::make_unique<TTermMain>();
    TermMain = termMain.get();
    termMain->show();
    auto serForm = std::make_unique<TSerForm>();
    auto sessNameDlg = std::make_unique<TSessNameDlg>();
    SessNameDlg = sessNameDlg.get();
    TTermMain* window = termMain.get();
    auto selSession = std::make_unique<TSelSession>(window->IniEditor(), [window] { return window->SessionName(); });
    SelSession = selSession.get();
    auto aboutBox = std::make_unique<TAboutBox>();
    AboutBox = aboutBox.get();

    const int result = application.exec();

    AboutBox = nullptr;
    aboutBox.reset();
    SelSession = nullptr;
    selSession.reset();
    SessNameDlg = nullptr;
    sessNameDlg.reset();
    serForm.reset();
    TermMain = nullptr;
    termMain.reset();
    KitShutdown();
    return result;
}
