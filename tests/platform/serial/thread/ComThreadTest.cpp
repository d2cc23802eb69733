// The receive path of the component: the event thread queues what it reads
// and the UI thread's reads are served from chunks handed over between them.
// Floods through the simulated device and a pseudo-terminal, a handler
// slower than the line, bytes arriving while a receive handler runs, bytes a
// handler left unread, and a reopen.
#include "platform/serial/ComPortN.h"
#include "platform/serial/tty/TermiosDevice.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/SimulatedDevice.h"
#include "tests/support/Waits.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <optional>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWaitMs = 10000;

class ReceivePath : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto device = std::make_unique<TSimulatedDevice>();
        sim = device.get();
        port = std::make_unique<TComPortN>(std::move(device));
        port->SetPort("/dev/simulated");
        port->OnRxChar = [this](std::size_t count) {
            counts.push_back(count);
            if (onRx)
                onRx();
        };
    }

    void TearDown() override { port.reset(); }

    // Reads until a read gives nothing, step bytes per read.
    void ReadAll(std::size_t step)
    {
        Bytes chunk(step);
        for (;;) {
            const std::size_t n = port->Read(chunk.data(), step);
            received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
            if (n == 0)
                return;
        }
    }

    // Waits until the event thread has gone once round its whole loop from
    // now (it samples the lines once a turn): whatever it was to hand over
    // with what it had by now, it has.
    bool WaitOneTurn()
    {
        const int sampled = sim->InputReads();
        return QTest::qWaitFor([&] { return sim->InputReads() >= sampled + 2; }, kWaitMs);
    }

    TSimulatedDevice* sim = nullptr; // owned by port
    std::unique_ptr<TComPortN> port;
    std::vector<std::size_t> counts; // RxCount of each receive event
    Bytes received;
    std::function<void()> onRx;
};

class FloodByReadSize : public ReceivePath, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FloodByReadSize, ArrivesWholeAndInOrder)
{
    const std::size_t step = GetParam();
    onRx = [&] { ReadAll(step); };
    port->Open();
    const Bytes data = RandomBytes(1 << 20);
    std::thread writer([&] {
        for (std::size_t at = 0; at < data.size(); at += 8192)
            sim->Receive(Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(std::min(at + 8192, data.size()))));
    });
    const bool all = QTest::qWaitFor([&] { return received.size() >= data.size(); }, kWaitMs);
    writer.join();
    ASSERT_TRUE(all) << received.size() << " of " << data.size();
    EXPECT_TRUE(received == data);
    EXPECT_GT(counts.size(), 1u);
}

// One byte per read as the channel port module reads; a size that splits the
// chunks unevenly; more than a chunk at once.
INSTANTIATE_TEST_SUITE_P(ReadSizes, FloodByReadSize, ::testing::Values(1, 7, 100000));

// Sleeps without running the event loop, as a busy UI thread would.
void BusyFor(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST_F(ReceivePath, StampedReadsGiveEachDeviceReadWithTheTimeItReturned)
{
    port->Open();
    const TStamp before = StampNow();
    sim->Receive({1, 2, 3});
    // Read and stamped: its batch waits for this thread.
    ASSERT_TRUE(WaitBlocked([&] { return port->EventsPending(); }, kWaitMs));
    const TStamp between = StampNow();
    sim->Receive({4, 5});
    ASSERT_TRUE(WaitBlocked([&] { return sim->UnreadBytes() == 0; }, kWaitMs));
    // Busy on after the read, so that a stamp of when the bytes were taken
    // would tell.
    BusyFor(60);
    const TStamp after = StampNow();

    // The UI thread reads only now; the stamps are those of the reads.
    std::uint8_t buffer[16];
    std::vector<TReadPart> first;
    ASSERT_EQ(port->ReadWithReads(buffer, 2, first), 2u);
    EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{1, 2}));
    std::vector<TReadPart> rest;
    ASSERT_EQ(port->ReadWithReads(buffer, sizeof buffer, rest), 3u);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{3, 4, 5}));
    std::vector<TReadPart> none;
    EXPECT_EQ(port->ReadWithReads(buffer, sizeof buffer, none), 0u);
    EXPECT_TRUE(none.empty());

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(first[0].Bytes, 2u);
    EXPECT_EQ(rest[0], (TReadPart{1, first[0].Stamp}));
    EXPECT_EQ(rest[1].Bytes, 2u);
    const TStamp one = first[0].Stamp;
    const TStamp two = rest[1].Stamp;
    EXPECT_GE(one.MonotonicNs, before.MonotonicNs);
    EXPECT_LT(one.MonotonicNs, between.MonotonicNs);
    EXPECT_GE(two.MonotonicNs, between.MonotonicNs);
    EXPECT_LT(two.MonotonicNs, after.MonotonicNs - 40'000'000);
    // The wall clock is read with the monotonic one.
    EXPECT_GE(one.RealtimeUs, before.RealtimeUs);
    EXPECT_LE(two.RealtimeUs, after.RealtimeUs);
}

TEST_F(ReceivePath, AHandlerSlowerThanTheLineStillReturns)
{
    // About 1 us per byte: far slower than the simulated line delivers.
    std::vector<std::size_t> perEvent;
    onRx = [&] {
        std::size_t n = 0;
        std::uint8_t b;
        while (port->Read(&b, 1) == 1) {
            received.push_back(b);
            ++n;
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1);
            while (std::chrono::steady_clock::now() < until) {}
        }
        perEvent.push_back(n);
    };
    port->Open();
    const Bytes data = RandomBytes(2 * TComThread::kBatchBytes);
    std::thread writer([&] {
        for (std::size_t at = 0; at < data.size(); at += 8192)
            sim->Receive(Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(at + 8192)));
    });
    const bool all = QTest::qWaitFor([&] { return received.size() >= data.size(); }, kWaitMs);
    writer.join();
    ASSERT_TRUE(all) << received.size() << " of " << data.size();
    EXPECT_TRUE(received == data);
    // The handler's loop ends while bytes keep coming, so the event loop
    // gets its turn between receive events.
    ASSERT_FALSE(perEvent.empty());
    EXPECT_LE(perEvent.front(), data.size() * 3 / 4);
}

TEST_F(ReceivePath, BytesArrivingWhileAHandlerRunsReachThatHandler)
{
    int events = 0;
    bool gotLate = false;
    onRx = [&] {
        if (++events > 1) {
            ReadAll(1);
            return;
        }
        ReadAll(1);
        sim->Receive({2, 3});
        // The event thread reads on while this handler runs; nothing else
        // can deliver the two bytes before it returns.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (received.size() < 3 && std::chrono::steady_clock::now() < deadline) {
            ReadAll(1);
            std::this_thread::yield();
        }
        gotLate = received.size() == 3;
    };
    port->Open();
    sim->Receive({1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return events > 0; }, kWaitMs));
    EXPECT_TRUE(gotLate);
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
    // The bytes the handler took make no second event, also once the event
    // thread has looked at them after the handler.
    ASSERT_TRUE(WaitOneTurn());
    ASSERT_TRUE(RunPostedEvents());
    EXPECT_EQ(events, 1);
}

TEST_F(ReceivePath, BytesAHandlerLeftUnreadComeWithTheNextEvent)
{
    onRx = [&] {
        std::uint8_t two[2];
        if (counts.size() == 1) {
            ASSERT_EQ(port->Read(two, 2), 2u);
            received.insert(received.end(), two, two + 2);
            return;
        }
        ReadAll(1);
    };
    port->Open();
    sim->Receive({1, 2, 3, 4, 5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counts.empty(); }, kWaitMs));
    // Unread bytes alone raise no new event, also once the event thread has
    // looked at them after the handler.
    ASSERT_TRUE(WaitOneTurn());
    ASSERT_TRUE(RunPostedEvents());
    ASSERT_EQ(counts.size(), 1u);
    sim->Receive({6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts.size() == 2; }, kWaitMs));
    EXPECT_EQ(counts[1], 4u);
    EXPECT_EQ(received, (Bytes{1, 2, 3, 4, 5, 6}));
}

// A backlog comes in batches one after the other; a line change found
// meanwhile goes with the next of them, not after the last.
TEST_F(ReceivePath, ALineChangeDuringABacklogDoesNotWaitForItToDrain)
{
    std::optional<std::size_t> receivedAtCts;
    port->OnCTSChange = [&](bool on) {
        if (on && !receivedAtCts)
            receivedAtCts = received.size();
    };
    onRx = [&] { ReadAll(4096); };
    port->Open();
    const Bytes data = RandomBytes(8 * TComThread::kBatchBytes);
    // No event loop runs: the event thread queues the flood and samples the
    // line change while the first batch waits for the UI thread.
    sim->Receive(data);
    sim->SetInputs({true, false});
    const int sampled = sim->InputReads();
    ASSERT_TRUE(WaitBlocked([&] { return sim->InputReads() >= sampled + 2; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= data.size() && receivedAtCts; }, kWaitMs));
    EXPECT_TRUE(received == data);
    EXPECT_LT(*receivedAtCts, data.size() / 2);
}

TEST_F(ReceivePath, ReopenedPortStartsWithNothingFromBefore)
{
    port->Open();
    sim->Receive({1, 2, 3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counts.empty(); }, kWaitMs));
    port->Close();
    port->Open();
    std::uint8_t b = 0;
    EXPECT_EQ(port->Read(&b, 1), 0u);
    onRx = [&] { ReadAll(1); };
    sim->Receive({9});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, kWaitMs));
    EXPECT_EQ(received, (Bytes{9}));
}

// A port on the slave of a pseudo-terminal, at the fastest rate.
struct PtyPort {
    PtyPort()
    {
        port.SetPort(pty.SlavePath());
        port.SetBaudRate(br256000);
        port.SetStopBits(sbOneStopBit);
    }
    TPtyPair pty;
    TComPortN port{std::make_unique<TTermiosDevice>("")};
};

TEST(ReceivePathPty, FloodThroughTheTerminalArrivesWholeAndInOrder)
{
    PtyPort line;
    ASSERT_TRUE(line.pty.Ok());
    TPtyPair& pty = line.pty;
    TComPortN& port = line.port;
    Bytes received;
    port.OnRxChar = [&](std::size_t) {
        std::uint8_t b;
        while (port.Read(&b, 1) == 1)
            received.push_back(b);
    };
    port.Open();
    const Bytes data = RandomBytes(1 << 20);
    bool written = false;
    std::thread writer([&] { written = pty.WriteMaster(data, kWaitMs); });
    const bool all = QTest::qWaitFor([&] { return received.size() >= data.size(); }, kWaitMs);
    writer.join();
    EXPECT_TRUE(written);
    ASSERT_TRUE(all) << received.size() << " of " << data.size();
    EXPECT_TRUE(received == data);
    port.Close();
}

// Every byte value in order, then the line discipline's mark of a break
// (FF 00 00), then one more byte.
Bytes AllValuesThenBreakMark()
{
    Bytes data(256 + 4);
    std::iota(data.begin(), data.begin() + 256, 0);
    const std::uint8_t tail[] = {0xFF, 0x00, 0x00, 0x41};
    std::copy(std::begin(tail), std::end(tail), data.begin() + 256);
    return data;
}

// What a port's receive and break handlers saw, one byte per Read.
struct TReceiveLog {
    explicit TReceiveLog(TComPortN& port)
    {
        port.OnRxChar = [this, &port](std::size_t) {
            std::uint8_t b;
            while (port.Read(&b, 1) == 1)
                Received.push_back(b);
        };
        port.OnBreak = [this] { ++Breaks; };
    }
    Bytes Received;
    int Breaks = 0;
};

// A device that marks breaks (as a real line does): the simulated device
// passes its bytes encoded, so FF 00 00 on the wire is the break it sent.
TEST(ReadForms, MarkedDeviceDecodesDataAndBreaks)
{
    auto device = std::make_unique<TSimulatedDevice>();
    TSimulatedDevice* sim = device.get();
    ASSERT_EQ(sim->ReadForm(), TReadForm::Marked);
    TComPortN port(std::move(device));
    TReceiveLog log(port);
    port.Open();
    const Bytes wire = AllValuesThenBreakMark();
    sim->Receive(Bytes(wire.begin(), wire.begin() + 256));
    sim->ReceiveBreak();
    sim->Receive({0x41});
    Bytes data(wire.begin(), wire.begin() + 256);
    data.push_back(0x41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Received.size() >= data.size() && log.Breaks > 0; }, kWaitMs));
    EXPECT_EQ(log.Received, data);
    EXPECT_EQ(log.Breaks, 1);
}

// A pseudo-terminal cannot carry a break: what arrives is data, FF 00 00
// included, and is read as it is.
TEST(ReadForms, PseudoTerminalIsReadRaw)
{
    PtyPort line;
    ASSERT_TRUE(line.pty.Ok());
    TComPortN& port = line.port;
    TReceiveLog log(port);
    port.Open();
    const Bytes data = AllValuesThenBreakMark();
    ASSERT_TRUE(line.pty.WriteMaster(data));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Received.size() >= data.size(); }, kWaitMs));
    EXPECT_EQ(log.Received, data);
    EXPECT_EQ(log.Breaks, 0);
    port.Close();
}

// The UI thread runs no event loop for a while (a long print job, a redraw
// of a large buffer): the event thread reads on, so the line never stalls and
// nothing waits in the driver to be dropped. Afterwards the queue comes in
// batches of at most kBatchBytes with other events served between them.
TEST(ReceivePathPty, ABusyUiThreadStallsNothingAndGetsTheQueueInBatches)
{
    PtyPort line;
    ASSERT_TRUE(line.pty.Ok());
    TPtyPair& pty = line.pty;
    TComPortN& port = line.port;
    Bytes received;
    std::vector<std::size_t> perEvent;
    port.OnRxChar = [&](std::size_t) {
        const std::size_t before = received.size();
        std::uint8_t b;
        while (port.Read(&b, 1) == 1)
            received.push_back(b);
        perEvent.push_back(received.size() - before);
    };
    port.Open();
    const Bytes data = RandomBytes(2 << 20);
    std::atomic<bool> done{false};
    bool written = false;
    std::thread writer([&] {
        written = pty.WriteMaster(data, kWaitMs);
        done = true;
    });
    EXPECT_TRUE(WaitBlocked([&] { return done.load(); }, kWaitMs))
        << "the line stalled while the UI thread was busy";
    writer.join();
    EXPECT_TRUE(written);

    std::size_t receivedWhenOtherEventRan = 0;
    QTimer::singleShot(0, [&] { receivedWhenOtherEventRan = received.size(); });
    const bool all = QTest::qWaitFor([&] { return received.size() >= data.size(); }, kWaitMs);
    ASSERT_TRUE(all) << received.size() << " of " << data.size();
    EXPECT_TRUE(received == data);
    EXPECT_LT(receivedWhenOtherEventRan, data.size()) << "a posted event waited for the whole queue";
    for (std::size_t n : perEvent)
        EXPECT_LE(n, TComThread::kBatchBytes);
    port.Close();
}

}
