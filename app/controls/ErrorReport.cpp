#include "app/controls/ErrorReport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

// The window a box belongs to: the active one, else the program's main
// window. On Wayland the program may not know which window is active, and a
// box without a parent falls behind the window at the next click.
QWidget* BoxParent()
{
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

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
    QMessageBox::critical(BoxParent(), QApplication::applicationDisplayName(), message);
}

void ReportNotice(const QString& message)
{
    if (ErrorHook()) {
        ErrorHook()(message);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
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
