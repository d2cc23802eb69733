/*
 * Starts and stops the kit's process-wide services, with the stored timer id as the only running
 * flag: 0 means stopped.
 */
#include "kit/Korvane.h"

#include "platform/gui/MessageTimer.h"

#include <QLocale>

#include <clocale>

namespace {

constexpr unsigned kTickPeriodMs = 55;

TTimerId& TickTimerId()
{
    static TTimerId id = 0;
    return id;
}

void FixFormatSettings()
{
    auto& settings = KitFormatSettings();
    settings.DecimalSeparator = QChar('.');
    settings.ShortDateFormat = QStringLiteral("dd.mm.yy");
    // Conversions outside the kit's own helpers follow the same separator.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

} // namespace

void KitStartup()
{
    FixFormatSettings();
    // Only the timer is guarded; the formats are set again on each call.
    if (TickTimerId() != 0)
        return;
    TickTimerId() = SetTimer(kTickPeriodMs, &TickTimerProc);
    // A failed start leaves the id at 0, so a later call tries again.
    if (TickTimerId() == 0)
        throw EOutOfResources("no more timers");
}

void KitShutdown()
{
    if (TickTimerId() != 0) {
        KillTimer(TickTimerId());
        TickTimerId() = 0;
    }
    FreeTickTimers();
}

bool KitTimerRunning()
{
    return TickTimerId() != 0;
}
