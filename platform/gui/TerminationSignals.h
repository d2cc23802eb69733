#pragma once
// TTerminationSignals: turns SIGTERM and SIGHUP into a Qt signal on the thread
// that created the object, so that the program can end as a window close
// does instead of dying where it stands. The handlers only write the signal's
// number into a pipe (async-signal-safe, from whichever thread the kernel
// picks); a socket notifier on the pipe's other end emits Requested in the
// event loop. A signal that arrives before the event loop runs waits in the
// pipe.
//
// One object at a time; destruction restores the previous handlers.
//
// Threads: create, use and destroy on one thread with an event loop.
// Errors: Installed() is false when the pipe or a handler could not be set
// up; the signals then keep their previous actions.
#include <QObject>

#include <csignal>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    bool Installed() const { return installed_; }

signals:
    // SIGTERM or SIGHUP arrived; the number of the signal.
    void Requested(int signalNumber);

private:
    void ReadPipe();

    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousHangUp_ {};
    bool installed_ = false;
};
