// Tick timer service and kit start-up.
#include "kit/Korvane.h"

#include "platform/gui/MessageTimer.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/Waits.h"

#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The timer list and tick count are global, so they are reset on both sides of each test; entries
// left behind would call into recorders that no longer exist.
class TickService : public ::testing::Test {
protected:
    void SetUp() override { ResetTickTimerServiceForTesting(); }
    void TearDown() override { ResetTickTimerServiceForTesting(); }

    // Ticks are numbered from the reset; a recorder callback appends the
    // number of the tick that called it.
    int tick_ = 0;
    // Counts before it calls, so a callback sees the number of the tick it runs in. Calls nested
    // in a callback go on with the same numbering.
    void Tick(int count)
    {
        for (int i = 0; i < count; ++i) {
            ++tick_;
            TickTimerProc();
        }
    }
    // Keeps a reference to calls, which must therefore outlive the last tick that can reach the
    // entry.
    TTickEvent Recorder(std::vector<int>& calls)
    {
        return [this, &calls](void* sender) {
            EXPECT_EQ(sender, nullptr);
            calls.push_back(tick_);
        };
    }
};

// The count runs modulo 7 and the phase flips when it returns to 0, here in ticks 7 and 14.
TEST_F(TickService, TickCountCyclesAndBlinkPhaseTogglesEverySevenTicks)
{
    std::vector<int> counts;
    std::vector<bool> phases;
    for (int i = 0; i < 15; ++i) {
        Tick(1);
        counts.push_back(TickCount());
        phases.push_back(BlinkPhase());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1}));
    const std::vector<bool> expectedPhases{false, false, false, false, false, false, true, true,
                                           true,  true,  true,  true,  true,  false, false};
    EXPECT_EQ(phases, expectedPhases);
}

// An entry fires when the tick count equals its slot: slot 0 in ticks 7, 14 and 21, slot 1 in
// ticks 1, 8 and 15.
TEST_F(TickService, BlinkEntriesFireInTheirPhaseSlot)
{
    std::vector<int> first;
    std::vector<int> second;
    AddBlinkTimer(Recorder(first));
    AddBlinkTimer(Recorder(second));
    Tick(21);
    EXPECT_EQ(first, (std::vector<int>{7, 14, 21}));
    EXPECT_EQ(second, (std::vector<int>{1, 8, 15}));
}

// Slots follow the number of entries ever added, not those left: after seven additions the next
// slot is 7 mod 7 = 0, although only four entries remain.
TEST_F(TickService, EighthBlinkEntryGetsSlotZeroEvenAfterRemovals)
{
    std::vector<int> ignored;
    std::vector<int> ids;
    for (int i = 0; i < 7; ++i)
        ids.push_back(AddBlinkTimer(Recorder(ignored)));
    for (int i = 0; i < 3; ++i)
        RemoveTickTimer(ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(NextBlinkSlot(), 0);
    std::vector<int> eighth;
    AddBlinkTimer(Recorder(eighth));
    Tick(14);
    EXPECT_EQ(eighth, (std::vector<int>{7, 14}));
}

struct TimeCase {
    std::uint16_t milliseconds;
    int ticks;
};

class TickTimeConversion : public TickService, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TickTimeConversion, FiresAfterTheConvertedTicksAndThenEveryInterval)
{
    const auto [milliseconds, ticks] = GetParam();
    std::vector<int> calls;
    const int id = AddTickTimer(Recorder(calls));
    SetTickTimerTime(id, milliseconds);
    Tick(3 * ticks);
    EXPECT_EQ(calls, (std::vector<int>{ticks, 2 * ticks, 3 * ticks}));
}

// The results fit rounding to the nearest multiple of about 55.5 ms, with at least one tick: 83 /
// 55.5 is 1.495 and gives 1, 84 / 55.5 is 1.51 and gives 2, and 27, which would round to 0, still
// gives 1.
INSTANTIATE_TEST_SUITE_P(Table, TickTimeConversion,
                         ::testing::Values(TimeCase{27, 1}, TimeCase{28, 1}, TimeCase{83, 1}, TimeCase{84, 2},
                                           TimeCase{100, 2}, TimeCase{139, 3}, TimeCase{300, 5},
                                           TimeCase{500, 9}, TimeCase{1000, 18}, TimeCase{65535, 1181}));

TEST_F(TickService, IntervalEntryWithoutTimeNeverFires)
{
    std::vector<int> calls;
    const int id = AddTickTimer(Recorder(calls));
    SetTickTimerTime(id, 0);
    Tick(2100); // past the 1000-tick countdown it starts with
    EXPECT_TRUE(calls.empty());
}

TEST_F(TickService, ZeroMillisecondsLeavesARunningEntryAsItWas)
{
    std::vector<int> calls;
    const int id = AddTickTimer(Recorder(calls));
    SetTickTimerTime(id, 300);
    Tick(2);
    // 300 ms are 5 ticks. Zero neither stops nor restarts the entry; a restart here would move the
    // first call from tick 5 to tick 7.
    SetTickTimerTime(id, 0);
    Tick(8);
    EXPECT_EQ(calls, (std::vector<int>{5, 10}));
}

TEST_F(TickService, SettingTheTimeAgainRestartsTheCountdown)
{
    std::vector<int> calls;
    const int id = AddTickTimer(Recorder(calls));
    SetTickTimerTime(id, 300);
    Tick(3);
    // Set in tick 3, the full 5 ticks start over, so the calls come in ticks 8 and 13.
    SetTickTimerTime(id, 300);
    Tick(10);
    EXPECT_EQ(calls, (std::vector<int>{8, 13}));
}

// A new id is the largest one in use plus one, so a freed 2 comes back at once while a freed 0
// does not. FindTickTimer gives a position, not an id: once entry 0 is gone, id 1 moves to
// position 0.
TEST_F(TickService, IdsStartAtZeroAndTheLargestIsReused)
{
    const auto noop = [](void*) {};
    EXPECT_EQ(AddTickTimer(noop), 0);
    EXPECT_EQ(AddTickTimer(noop), 1);
    EXPECT_EQ(AddBlinkTimer(noop), 2);
    RemoveTickTimer(2);
    EXPECT_EQ(NextTickTimerId(), 2);
    EXPECT_EQ(AddTickTimer(noop), 2);
    RemoveTickTimer(0);
    EXPECT_EQ(FindTickTimer(0), -1);
    EXPECT_EQ(FindTickTimer(1), 0);
    EXPECT_EQ(AddTickTimer(noop), 3);
}

TEST_F(TickService, UnknownIdsChangeNothing)
{
    std::vector<int> calls;
    const int id = AddTickTimer(Recorder(calls));
    SetTickTimerTime(id, 100);
    RemoveTickTimer(42);
    SetTickTimerTime(42, 100);
    RemoveTickTimer(id);
    RemoveTickTimer(id);
    EXPECT_EQ(FindTickTimer(id), -1);
    EXPECT_EQ(NextTickTimerId(), 0);
    Tick(4);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TickService, BusyEntryIsNotCalledFromANestedTickButOthersAre)
{
    std::vector<int> outer;
    std::vector<int> other;
    // 27 ms is one tick, so both entries are due in every tick, nested ones included.
    SetTickTimerTime(AddTickTimer(Recorder(other)), 27);
    const int busyId = AddTickTimer([&](void*) {
        outer.push_back(tick_);
        if (outer.size() == 1)
            Tick(3); // pumps the event loop, which delivers more ticks
    });
    SetTickTimerTime(busyId, 27);
    Tick(2);
    // Tick 1 calls the busy entry, which runs ticks 2..4 nested; tick 5 is
    // the next outer one.
    EXPECT_EQ(outer, (std::vector<int>{1, 5}));
    EXPECT_EQ(other, (std::vector<int>{1, 2, 3, 4, 5}));
}

// The call in tick 7 runs ticks 8 to 14 inside itself, and tick 14, its next turn, finds it busy.
// The missed call is not made up; the outer loop goes on with tick 15 and the entry fires in 21.
TEST_F(TickService, BusyBlinkEntryMissesItsCycle)
{
    std::vector<int> calls;
    bool pumped = false;
    AddBlinkTimer([&](void*) {
        calls.push_back(tick_);
        if (!pumped) {
            pumped = true;
            Tick(7); // its slot comes round again inside the call
        }
    });
    Tick(14);
    EXPECT_EQ(calls, (std::vector<int>{7, 21}));
}

TEST_F(TickService, IntervalExpiringWhileBusyIsRetriedOnTheNextTick)
{
    std::vector<int> calls;
    // Declared before the entry is added because the callback uses it by reference; it holds the
    // real id by the first tick.
    int id = -1;
    id = AddTickTimer([&](void*) {
        calls.push_back(tick_);
        if (calls.size() == 1) {
            SetTickTimerTime(id, 27); // due again in the nested tick
            Tick(1);
        }
    });
    SetTickTimerTime(id, 100);
    Tick(3);
    // Call in tick 2 with nested tick 3; reloaded to 1 tick, so tick 4 calls.
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));
}

// The busy mark has to be cleared when the callback throws too, or the entry would never be called
// again. The exception itself passes out through the tick routine.
TEST_F(TickService, ThrowingCallbackDoesNotStayBusy)
{
    std::vector<int> calls;
    const int id = AddTickTimer([&](void*) {
        calls.push_back(tick_);
        if (calls.size() == 1)
            throw std::runtime_error("callback failed");
    });
    SetTickTimerTime(id, 27);
    EXPECT_THROW(Tick(1), std::runtime_error);
    Tick(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST_F(TickService, CallbackMayRemoveEntriesWhileTheTickRuns)
{
    std::vector<int> later;
    const int first = AddTickTimer([](void*) {});
    const int second = AddTickTimer(Recorder(later));
    SetTickTimerTime(first, 27);
    SetTickTimerTime(second, 27);
    const int remover = AddBlinkTimer([&](void*) {});
    RemoveTickTimer(remover);
    int self = -1;
    // Removes itself and an entry ahead of it, which shifts the list while the tick walks it. The
    // entry between them must still be called exactly once in each tick.
    self = AddTickTimer([&](void*) {
        RemoveTickTimer(self);
        RemoveTickTimer(first);
    });
    SetTickTimerTime(self, 27);
    Tick(2);
    EXPECT_EQ(FindTickTimer(self), -1);
    EXPECT_EQ(FindTickTimer(first), -1);
    EXPECT_EQ(later, (std::vector<int>{1, 2}));
}

class KitLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTickTimerServiceForTesting();
        // Clears the hook so that a test which sets none gets the real timer.
        previous_ = SetSetTimerHook(nullptr);
    }
    void TearDown() override
    {
        // Shuts the kit down before the hook changes. A hook set by a test may refer to locals of
        // that finished test, so it is replaced before another test can start a timer.
        KitShutdown();
        SetSetTimerHook(previous_);
        ResetTickTimerServiceForTesting();
    }
    TSetTimerHook previous_;
};

TEST_F(KitLifecycle, StartupFixesFormatsAndStartsA55msTimer)
{
    // Starts from wrong settings, so the checks below can only pass if KitStartup sets each one.
    KitFormatSettings().DecimalSeparator = QChar(',');
    KitFormatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<unsigned> periods;
    TTimerProc routine = nullptr;
    // Stands in for the system timer: it notes the period, keeps the routine and returns a nonzero
    // id, which counts as success.
    SetSetTimerHook([&](unsigned period, TTimerProc proc) -> TTimerId {
        periods.push_back(period);
        routine = proc;
        return 7;
    });
    KitStartup();
    EXPECT_EQ(KitFormatSettings().DecimalSeparator, QChar('.'));
    EXPECT_EQ(KitFormatSettings().ShortDateFormat, QStringLiteral("dd.mm.yy"));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(periods, std::vector<unsigned>{55});
    EXPECT_TRUE(KitTimerRunning());
    ASSERT_NE(routine, nullptr);
    const int before = TickCount();
    // Calling the routine by hand shows that it is the tick routine that was handed to the timer.
    routine();
    EXPECT_EQ(TickCount(), (before + 1) % 7);
    KitStartup(); // the timer exists: no second one
    EXPECT_EQ(periods.size(), 1u);
}

TEST_F(KitLifecycle, RefusedTimerRaisesNoMoreTimers)
{
    // An id of 0 means that the timer was refused; start-up must then throw and not count as
    // running.
    SetSetTimerHook([](unsigned, TTimerProc) -> TTimerId { return 0; });
    try {
        KitStartup();
        FAIL() << "KitStartup returned without a timer";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "no more timers");
    }
    EXPECT_FALSE(KitTimerRunning());
}

TEST_F(KitLifecycle, RealTimerTicksFromTheEventLoopUntilShutdown)
{
    KitStartup();
    ASSERT_TRUE(KitTimerRunning());
    std::vector<int> calls;
    const int id = AddTickTimer([&](void*) { calls.push_back(1); });
    SetTickTimerTime(id, 27);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() >= 2; }, 5000));
    KitShutdown();
    EXPECT_FALSE(KitTimerRunning());
    EXPECT_EQ(FindTickTimer(id), -1); // shut-down freed the entries
    // More than two calls may have come in by now, so the count at shutdown is what must stay
    // unchanged.
    const std::size_t seen = calls.size();
    // Longer than two of the kit's ticks: one still running would be due.
    ASSERT_TRUE(RunTimersDue(120));
    EXPECT_EQ(calls.size(), seen);
}

} // namespace
