// The waits of a port's open: inside the open, with the event-loop hook set,
// the thread's timers run while a network port's server keeps silent or
// floods; a wait outside an open, or with no hook, blocks as a plain poll.
#include "platform/serial/ComPortN.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/EventLoopWait.h"
#include "platform/serial/OpenWait.h"
#include "tests/support/ScriptedRfc2217Server.h"
#include "tests/support/Waits.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

using TServer = TScriptedRfc2217Server;

// Counts the ticks of a timer of the calling thread (10 ms by default).
struct TTicks {
    explicit TTicks(int intervalMs = 10)
    {
        timer.setInterval(intervalMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start();
    }
    QTimer timer;
    int count = 0;
};

struct THook {
    explicit THook(TOpenWaitHook hook) { SetOpenWaitHook(std::move(hook)); }
    ~THook() { SetOpenWaitHook({}); }
};

// Opens url on a port; the failure's step and errno.
TSysResult OpenPort(const std::string& url)
{
    TComPortN port;
    port.SetPort(url);
    try {
        port.Open();
    } catch (const EComPort&) {
        return port.LastOpenFailure();
    }
    return {};
}

} // namespace

TEST(OpenWait, ASilentServerLeavesTheEventLoopRunningOnlyWithTheHook)
{
    TServer::TBehaviour silent;
    silent.AnswerNegotiation = false;
    for (const bool hooked : {false, true}) {
        TServer server("127.0.0.1", silent);
        ASSERT_TRUE(server.Ok());
        const THook hook(hooked ? TOpenWaitHook(WaitInEventLoop) : TOpenWaitHook());
        TTicks ticks;
        const TSysResult r = OpenPort(server.Url());
        EXPECT_EQ(r.Error, ETIMEDOUT) << "hooked " << hooked;
        EXPECT_STREQ(r.Call, "RFC 2217 negotiation") << "hooked " << hooked;
        if (hooked) {
            EXPECT_GT(ticks.count, 0) << "the timer ran while the server kept silent";
        } else {
            EXPECT_EQ(ticks.count, 0) << "a plain poll serves no events";
        }
    }
}

TEST(OpenWait, AFloodAheadOfThePurgeAnswerIsDroppedWhileTheEventLoopRuns)
{
    // More than the port keeps aside for its reader, all from before the
    // purge; the wait reads through it to the answer, serving the timers.
    TServer::TBehaviour flooding;
    flooding.BeforePurgeAnswer = std::vector<std::uint8_t>(3 * 1024 * 1024, 'o');
    TServer server("127.0.0.1", flooding);
    ASSERT_TRUE(server.Ok());
    const THook hook(WaitInEventLoop);
    TComPortN port;
    std::string received;
    port.OnRxChar = [&](std::size_t) {
        std::uint8_t b = 0;
        while (port.Read(&b, 1) == 1)
            received.push_back(static_cast<char>(b));
    };
    port.SetPort(server.Url());
    // Due at every pass of the event loop: the flood may be read in less
    // than 10 ms on a fast machine.
    TTicks ticks(0);
    ASSERT_NO_THROW(port.Open());
    EXPECT_GT(ticks.count, 0) << "the timer ran while the flood was read";
    ticks.timer.stop();
    server.Send({'n', 'e', 'w'});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 3; }, 5000));
    // A byte from before the purge would come ahead of one sent now.
    server.Send({'.'});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 4; }, 5000));
    EXPECT_EQ(received, "new.") << "the purge was answered and nothing from before it kept";
    port.Close();
}

TEST(OpenWait, AnEventDuringTheWaitCannotOpenThePortAgain)
{
    TServer::TBehaviour silent;
    silent.AnswerNegotiation = false;
    TServer server("127.0.0.1", silent);
    ASSERT_TRUE(server.Ok());
    const THook hook(WaitInEventLoop);
    TComPortN port;
    port.SetPort(server.Url());
    int nestedError = 0;
    // Runs in the first event loop that turns: the one of the open's wait.
    QTimer::singleShot(0, [&] {
        try {
            port.Open();
        } catch (const EComPort& e) {
            nestedError = e.Code();
        }
    });
    EXPECT_THROW(port.Open(), EComPort);
    EXPECT_EQ(nestedError, EBUSY);
    EXPECT_EQ(port.LastOpenFailure().Error, ETIMEDOUT) << "the first open's own reason stays";
    EXPECT_FALSE(port.Connected());
}

TEST(OpenWait, TheHookServesOnlyTheWaitsOfAnOpenAndGivesPollsResult)
{
    const THook hook(WaitInEventLoop);
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(fd, 0);
    {
        TTicks ticks;
        EXPECT_EQ(OpenWaitPoll(fd, POLLIN, 100), 0);
        EXPECT_EQ(ticks.count, 0) << "outside an open the wait is a plain poll";
    }
    const TOpenWaitScope opening;
    {
        TTicks ticks;
        EXPECT_EQ(OpenWaitPoll(fd, POLLIN, 100), 0) << "timed out";
        EXPECT_GT(ticks.count, 0);
    }
    // Signalled from another thread once the wait runs its event loop.
    const auto waiting = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(0, [waiting] { *waiting = true; });
    std::thread signaller([fd, waiting] {
        if (!WaitBlocked([&] { return waiting->load(); }))
            return;
        const std::uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    });
    EXPECT_EQ(OpenWaitPoll(fd, POLLIN, 5000), 1) << "ready before the time is up";
    signaller.join();
    ::close(fd);
}
