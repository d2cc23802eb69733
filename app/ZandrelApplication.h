#pragma once
// The application object. Its notify is the event boundary: an exception that
// leaves an event handler (a serial write that failed, a line setting the
// device refused) ends up here and is reported once in a message box; the
// event loop then goes on. No exception ever crosses Qt's event loop.
#include <QApplication>

class ZandrelApplication : public QApplication {
    Q_OBJECT
public:
    ZandrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
