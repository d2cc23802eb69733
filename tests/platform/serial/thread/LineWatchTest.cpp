#include "platform/serial/thread/LineWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One sample: the level and the driver's change count (-1: no counter).
struct Sample {
    bool Level;
    long long Changes;
};

struct WatchCase {
    const char* Name;
    bool Start;
    std::vector<Sample> Samples;
    std::string Reported; // the changes Next gives, one per sample: '1' on, '0' off
};

std::ostream& operator<<(std::ostream& out, const WatchCase& c)
{
    return out << c.Name;
}

class LineWatchCases : public ::testing::TestWithParam<WatchCase> {};

// After each sample the reader takes at most one change, as the event thread
// does once per batch.
TEST_P(LineWatchCases, ReportsEveryChangeOneAtATime)
{
    const WatchCase& c = GetParam();
    TLineWatch watch(c.Start);
    std::string reported;
    for (const Sample& s : c.Samples) {
        watch.Sample(s.Level, s.Changes < 0 ? std::nullopt : std::optional(static_cast<std::uint32_t>(s.Changes)));
        if (const auto on = watch.Next())
            reported += *on ? '1' : '0';
    }
    EXPECT_EQ(reported, c.Reported);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineWatchCases,
    ::testing::Values(
        WatchCase{"level changes without counters", false, {{true, -1}, {true, -1}, {false, -1}}, "10"},
        WatchCase{"a pulse without counters is not seen", false, {{false, -1}, {false, -1}}, ""},
        WatchCase{
            "a pulse between two samples shows as on then off", false, {{false, 0}, {false, 2}, {false, 2}}, "10"},
        WatchCase{"an off pulse of a line that is on", true, {{true, 5}, {true, 7}, {true, 7}}, "01"},
        WatchCase{"a change and a pulse", false, {{false, 0}, {true, 3}, {true, 3}, {true, 3}}, "101"},
        WatchCase{"a counted change with the level", false, {{false, 0}, {true, 1}, {true, 1}}, "1"},
        WatchCase{"many pulses show as one", false, {{false, 0}, {false, 40}, {false, 40}, {false, 40}}, "10"},
        WatchCase{"the counter wraps around", false, {{false, 0xFFFFFFFF}, {false, 1}, {false, 1}}, "10"},
        WatchCase{"the first count is only a baseline", false, {{false, 9}, {false, 9}}, ""}));

// While a change waits to be handed over the reader takes nothing; what is
// owed comes out later in order and ends at the line's level.
TEST(LineWatch, OwedChangesWaitForTheReader)
{
    TLineWatch watch(false);
    watch.Sample(false, 0);
    watch.Sample(true, 1);
    watch.Sample(true, 3);
    watch.Sample(false, 4);
    std::string reported;
    while (const auto on = watch.Next())
        reported += *on ? '1' : '0';
    EXPECT_EQ(reported, "10");
    EXPECT_FALSE(watch.Next());
}

}
