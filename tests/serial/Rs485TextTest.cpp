// The RS-485 settings as section "Ports" keeps them: written, read back,
// and texts that are refused.
#include "serial/Rs485Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Rs485Text, SettingsRoundTripAndOffIsOneWord)
{
    // Only Enabled is set, so the expected text also pins the default of every other setting.
    TRs485Settings on;
    on.Enabled = true;
    EXPECT_EQ(Rs485Text(on), "on,rts-on-send=high,rts-after-send=low,delay-before=0,delay-after=0,rx-during-tx=off");
    // Each field but Enabled differs from its value in on, so a field lost or swapped on the way
    // shows up.
    TRs485Settings other{true, false, true, 5, kMaxRs485DelayMs, true};
    EXPECT_EQ(Rs485Text(other), "on,rts-on-send=low,rts-after-send=high,delay-before=5,delay-after=100,rx-during-tx=on");
    for (const TRs485Settings& settings : {on, other})
        EXPECT_EQ(ParseRs485(Rs485Text(settings)), settings);
    EXPECT_EQ(Rs485Text(TRs485Settings{}), "off");
    EXPECT_EQ(ParseRs485("off"), TRs485Settings{});
}

TEST(Rs485Text, WordsInAnyOrderBlanksAroundThemAndDefaultsForMissingOnes)
{
    TRs485Settings want;
    want.Enabled = true;
    want.DelayAfterMs = 3;
    want.RtsOnSend = false;
    // The words stand in another order than Rs485Text writes them, and blanks surround the equals
    // sign as well as the words.
    EXPECT_EQ(ParseRs485(" on , delay-after = 3,rts-on-send=low "), want);
    want = {};
    want.Enabled = true;
    EXPECT_EQ(ParseRs485("on"), want);
}

TEST(Rs485Text, TextsThatAreNotOfTheFormAreRefused)
{
    // 101 is one more than the largest delay, 100; "on," ends in an empty word, and "ON" shows
    // that case counts.
    for (const char* text : {"", "yes", "on,", "on,delay-before", "on,delay-before=101", "on,delay-before=-1",
                             "on,delay-before=1.5", "on,delay-before=", "on,rts-on-send=up", "on,speed=fast",
                             "on;rts-on-send=low", "ON"})
        EXPECT_FALSE(ParseRs485(text).has_value()) << text;
}

}
