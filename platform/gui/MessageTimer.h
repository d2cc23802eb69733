#pragma once
// A window-message timer without a window: the routine runs from the UI
// thread's event loop every period. UI thread only; needs a QCoreApplication.
#include <cstdint>
#include <functional>

using TTimerProc = void (*)();
using TTimerId = std::uintptr_t;

// Starts a repeating timer and returns its identifier, or 0 when no timer can
// be made (no application object, or the hook refused it).
TTimerId SetTimer(unsigned periodMs, TTimerProc proc);
// Stops and frees the timer; false when no timer has that identifier.
bool KillTimer(TTimerId id);

// Replaces timer creation (tests make SetTimer fail or record the period);
// returns the previous hook, an empty hook restores the real timers.
using TSetTimerHook = std::function<TTimerId(unsigned periodMs, TTimerProc proc)>;
TSetTimerHook SetSetTimerHook(TSetTimerHook hook);
