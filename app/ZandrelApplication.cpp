#include "app/ZandrelApplication.h"

#include "app/controls/ErrorReport.h"

void IdentifyApplication(QGuiApplication& application)
{
    // The application's name is its title. A display name would be appended
    // to every window caption on X11, which must read exactly as set.
    application.setApplicationName(QStringLiteral("Norvik Dual Terminal"));
    application.setDesktopFileName(QStringLiteral("zandrel"));
}

ZandrelApplication::ZandrelApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ZandrelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportUnhandledError(error);
    } catch (...) {
        ReportUnhandledError(QStringLiteral("unknown error"));
    }
    return true;
}
