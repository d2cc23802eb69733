#include "app/ZandrelApplication.h"

#include "app/controls/ErrorReport.h"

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
