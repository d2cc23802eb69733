// Message timer: routine runs from the event loop until killed; the hook can
// refuse timers.
#include "platform/gui/MessageTimer.h"
#include "tests/support/Waits.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

int g_calls = 0;
void CountCall()
{
    ++g_calls;
}

TEST(MessageTimer, RoutineRunsFromTheEventLoopUntilKilled)
{
    g_calls = 0;
    const TTimerId id = SetTimer(5, &CountCall);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(g_calls, 0); // never from SetTimer itself
    EXPECT_TRUE(QTest::qWaitFor([] { return g_calls >= 3; }, 5000));
    EXPECT_TRUE(KillTimer(id));
    const int seen = g_calls;
    // Six of its periods: the timer, still running, would be due.
    ASSERT_TRUE(RunTimersDue(30));
    EXPECT_EQ(g_calls, seen);
    EXPECT_FALSE(KillTimer(id));
}

TEST(MessageTimer, TimersHaveDistinctIds)
{
    const TTimerId a = SetTimer(1000, &CountCall);
    const TTimerId b = SetTimer(1000, &CountCall);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(KillTimer(a));
    EXPECT_TRUE(KillTimer(b));
    EXPECT_FALSE(KillTimer(0));
    EXPECT_EQ(SetTimer(10, nullptr), 0u);
}

TEST(MessageTimer, HookCanRefuseTimers)
{
    unsigned period = 0;
    const auto previous = SetSetTimerHook([&](unsigned ms, TTimerProc) -> TTimerId {
        period = ms;
        return 0;
    });
    EXPECT_EQ(SetTimer(55, &CountCall), 0u);
    EXPECT_EQ(period, 55u);
    SetSetTimerHook(previous);
    const TTimerId real = SetTimer(55, &CountCall);
    EXPECT_NE(real, 0u);
    KillTimer(real);
}

} // namespace
