// SIGTERM and SIGHUP become a Qt signal in the event loop, and the previous
// handlers come back when the object goes.
#include "platform/gui/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Raises real signals in the test process and waits for them to arrive through the event loop. A
// handler that sets this flag is installed before the watcher, so the flag shows that it stays
// silent while the watcher lives and runs again afterwards. The actions found at the start are
// saved and put back at the end.
volatile sig_atomic_t previousRan = 0;

void PreviousHandler(int)
{
    previousRan = 1;
}

TEST(TTerminationSignals, EachSignalArrivesInTheEventLoopAndThePreviousHandlerReturns)
{
    struct sigaction mine {};
    mine.sa_handler = PreviousHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction saved[2] {};
    ASSERT_EQ(::sigaction(SIGTERM, &mine, &saved[0]), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &mine, &saved[1]), 0);
    {
        TTerminationSignals watcher;
        ASSERT_TRUE(watcher.Installed());
        TTerminationSignals second;
        EXPECT_FALSE(second.Installed()) << "one at a time";
        QSignalSpy requested(&watcher, &TTerminationSignals::Requested);
        // SIGTERM comes twice to show that catching a signal once does not use up the watcher.
        for (const int number : {SIGTERM, SIGHUP, SIGTERM}) {
            SCOPED_TRACE(number);
            ASSERT_EQ(::raise(number), 0);
            EXPECT_EQ(requested.count(), 0) << "not from inside the handler";
            ASSERT_TRUE(requested.wait(5000));
            EXPECT_EQ(requested.takeFirst().at(0).toInt(), number);
        }
        EXPECT_EQ(previousRan, 0);
    }
    // The watcher is gone here; without the restored handler, SIGHUP's default action would end
    // the test process.
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(previousRan, 1);
    ::sigaction(SIGTERM, &saved[0], nullptr);
    ::sigaction(SIGHUP, &saved[1], nullptr);
}

} // namespace
