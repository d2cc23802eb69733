/*
 * Sounds the beep through one process-wide hook, a function-local static and so constructed at its
 * first use.
 */
#include "platform/gui/Beep.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void()>& BeepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SystemBeep()
{
    if (const auto& hook = BeepHook()) {
        hook();
        return;
    }
    QApplication::beep();
}

std::function<void()> SetBeepHook(std::function<void()> hook)
{
    return std::exchange(BeepHook(), std::move(hook));
}
