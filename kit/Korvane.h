#pragma once
// Kit unit Korvane: kit start-up and shut-down, the tick timer service and
// the frame control TRahmen. UI thread only.
#include "kit/KitFormat.h"
#include "kit/Rahmen.h"
#include "kit/TickTimer.h"

#include <stdexcept>

// The platform could not give the kit a resource (its tick timer).
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Once per process, before the first window: fixes the decimal separator "."
// (kit settings, C library LC_NUMERIC and Qt's default locale) and the short
// date format "dd.mm.yy", creates the entry list and starts the 55 ms tick
// timer. Throws EOutOfResources("no more timers") when the timer cannot be
// made. A second call while the timer runs starts no second timer.
void KitStartup();
// Once at process end: stops the tick timer and frees every entry.
void KitShutdown();
// Whether the tick timer exists.
bool KitTimerRunning();
