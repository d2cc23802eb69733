#pragma once
// The application object. The window's handlers catch their own errors where
// Qt calls them (RunReportingErrors) and report them through
// ReportUnhandledError; notify is the last resort for an exception that still
// leaves an event handler: it is reported once in the same message box and the
// event loop goes on.
#include <QApplication>

// The application's name (its title, "Norvik Dual Terminal") and its desktop
// file name "zandrel": the app-id under Wayland and the window class under
// X11, so that the desktop entry's icon and name follow the window whatever
// the executable is called.
void IdentifyApplication(QGuiApplication& application);

class ZandrelApplication : public QApplication {
    Q_OBJECT
public:
    ZandrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
