#include "platform/serial/EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <poll.h>

int WaitInEventLoop(int fd, short events, int timeoutMs)
{
    struct pollfd p {fd, events, 0};
    const int now = ::poll(&p, 1, 0);
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return now != 0 ? now : ::poll(&p, 1, timeoutMs);
    if (now != 0 || timeoutMs == 0) {
        // A wait that never blocks (a flooding server's socket is always
        // readable) still serves what is due, or it would hold the window
        // for as long as the open reads.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return now;
    }

    QEventLoop loop;
    QSocketNotifier notifier(fd, (events & POLLOUT) ? QSocketNotifier::Write : QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (timeoutMs > 0)
        timeout.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ::poll(&p, 1, 0);
}
