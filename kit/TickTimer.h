#pragma once
// The kit's tick timer service: one process-wide 55 ms timer (started by
// KitStartup) drives a list of entries. An interval entry calls back every N
// ticks once it has a time; a blink entry calls back once per blink phase in
// its own slot of the 7-tick cycle. BlinkPhase toggles every 7 ticks so that
// all blinking controls blink in step.
//
// UI thread only: the ticks come from the UI thread's event loop. Unknown Ids
// are ignored. A callback that is still running when its entry is due again
// (it pumps the event loop) is not called again; an interval entry is then
// retried on the next tick.
#include <cstdint>
#include <functional>

// The sender argument is always null.
using TTickEvent = std::function<void(void* sender)>;

// Registers an interval entry, disabled until SetTickTimerTime; returns its Id.
int AddTickTimer(TTickEvent callback);
// Registers a blink entry, enabled at once in the next phase slot.
int AddBlinkTimer(TTickEvent callback);
// Loads the entry's interval and countdown with milliseconds / 55.5 rounded
// (at least 1 tick) and enables it; 0 ms changes nothing.
void SetTickTimerTime(int id, std::uint16_t milliseconds);
void RemoveTickTimer(int id);
bool BlinkPhase();

// The timer routine: one tick. Tests drive it directly.
void TickTimerProc();

// List index of the first entry with that Id, or -1.
int FindTickTimer(int id);
// The Id a new entry would get: 0 for an empty list, else the largest Id + 1.
int NextTickTimerId();
// Position in the 7-tick cycle (0..6) and the next blink slot, for tests and
// diagnostics.
int TickCount();
int NextBlinkSlot();

// Frees every entry and the list (kit shut-down).
void FreeTickTimers();

// TEST SUPPORT ONLY: returns the counters to their process-start values and
// empties the list. The program never calls it.
void ResetTickTimerServiceForTesting();
