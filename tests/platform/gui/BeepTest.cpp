// System beep hook: counts beeps and restores the previous hook.
#include "platform/gui/Beep.h"

#include <gtest/gtest.h>

namespace {

TEST(Beep, HookReplacesTheBeepAndReturnsThePreviousOne)
{
    int first = 0;
    int second = 0;
    const auto original = SetBeepHook([&] { ++first; });
    SystemBeep();
    SystemBeep();
    auto previous = SetBeepHook([&] { ++second; });
    SystemBeep();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(previous);
    previous();
    EXPECT_EQ(first, 3);
    SetBeepHook(original);
}

TEST(Beep, EmptyHookRestoresTheSystemBeep)
{
    int count = 0;
    const auto original = SetBeepHook([&] { ++count; });
    SetBeepHook(nullptr);
    SystemBeep(); // the system beep, which the offscreen platform ignores
    EXPECT_EQ(count, 0);
    SetBeepHook(original);
}

} // namespace
