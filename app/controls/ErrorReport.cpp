#include "app/controls/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

namespace {

std::function<void(const QString&)>& ErrorHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void ReportUnhandledError(const QString& message)
{
    if (ErrorHook()) {
        ErrorHook()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

void ReportUnhandledError(const std::exception& error)
{
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
}

std::function<void(const QString&)> SetErrorReportHook(std::function<void(const QString&)> hook)
{
    auto previous = std::move(ErrorHook());
    ErrorHook() = std::move(hook);
    return previous;
}
