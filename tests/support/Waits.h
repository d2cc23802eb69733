#pragma once
// Waits on conditions instead of for fixed times.
// - WaitBlocked polls a condition without running the event loop, as a busy
//   UI thread would.
// - RunPostedEvents runs the event loop until everything posted to this
//   thread before the call has been handled: a queued hand-over, a report
//   queued by a thread that has ended.
// - RunTimersDue runs the event loop until a timer of ms, started now, has
//   fired: every timer of this thread due before it (one of a shorter period
//   that still runs, say) has fired too. A check that nothing more arrives
//   from a periodic timer or from the event queue waits for one of these
//   instead of for a time.
// - RunEventLoopUntil runs the event loop until a condition holds, for
//   exchanges with a peer where each answer must be handled at once.
//
// Threads: WaitBlocked any thread; the others the UI thread, whose event
// loop they run. Each returns false when its condition did not come within
// the time-out.
#include <functional>

bool WaitBlocked(const std::function<bool()>& done, int timeoutMs = 5000);
bool RunPostedEvents(int timeoutMs = 5000);
bool RunTimersDue(int ms);
// Runs the event loop (blocking in it, so that every event is handled as it
// comes, without the pauses of QTest::qWaitFor) until done, checked every
// few milliseconds, is true.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);
