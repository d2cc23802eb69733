/*
 * Keeps repeating Qt timers in one process-wide table, so that callers hold a number instead of an
 * object. SetTimer passes the call to the hook when one is set; otherwise it creates, starts and
 * stores a timer, which KillTimer finds by its number and frees. Timers made by a hook are not
 * entered in the table.
 */
#include "platform/gui/MessageTimer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>

namespace {

struct TimerTable {
    std::map<TTimerId, std::unique_ptr<QTimer>> timers;
    TTimerId nextId = 1;
    TSetTimerHook hook;
};

TimerTable& Table()
{
    static TimerTable table;
    return table;
}

bool OnApplicationThread()
{
    const auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

TTimerId SetTimer(unsigned periodMs, TTimerProc proc)
{
    auto& table = Table();
    if (table.hook)
        return table.hook(periodMs, proc);
    // A QTimer fires through the event loop of the thread it was made on, hence the thread check.
    if (proc == nullptr || !OnApplicationThread())
        return 0;
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(periodMs));
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [proc] { proc(); });
    timer->start();
    if (!timer->isActive())
        return 0;
    // Numbers start at 1 because 0 reports failure, and a killed timer's number is not handed out
    // again.
    const TTimerId id = table.nextId++;
    table.timers.emplace(id, std::move(timer));
    return id;
}

bool KillTimer(TTimerId id)
{
    auto& timers = Table().timers;
    const auto found = timers.find(id);
    if (found == timers.end())
        return false;
    found->second->stop();
    timers.erase(found);
    return true;
}

TSetTimerHook SetSetTimerHook(TSetTimerHook hook)
{
    return std::exchange(Table().hook, std::move(hook));
}
