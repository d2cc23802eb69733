#include "app/Zandrel.h"

#include "app/ZandrelApplication.h"
#include "app/ZandrelWindows.h"
#include "kit/Korvane.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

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

    int result = 0;
    {
        ZandrelWindows windows;
        result = application.exec();
    }
    KitShutdown();
    return result;
}
