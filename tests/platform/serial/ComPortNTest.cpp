// The component on the simulated device: line events, breaks, hand-over and
// close, write time-outs, faults.
#include "platform/serial/ComPortN.h"
#include "platform/serial/EComPort.h"
#include "tests/support/SimulatedDevice.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWaitMs = 5000;

class ComPortSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto device = std::make_unique<TSimulatedDevice>();
        sim = device.get();
        port = std::make_unique<TComPortN>(std::move(device));
        TComPortN* self = port.get();
        port->SetPort("/dev/simulated");
        port->OnCTSChange = [this](bool on) { log.push_back(on ? "CTS 1" : "CTS 0"); };
        port->OnDSRChange = [this](bool on) { log.push_back(on ? "DSR 1" : "DSR 0"); };
        port->OnBreak = [this] { log.push_back("Break"); };
        port->OnDeviceLost = [this] { log.push_back("Lost"); };
        port->OnRxChar = [this, self](std::size_t) {
            log.push_back("Rx");
            std::uint8_t b;
            while (self->Read(&b, 1) == 1)
                received.push_back(b);
            if (onRx)
                onRx();
        };
    }

    // The port's close calls handlers that use the members below.
    void TearDown() override { port.reset(); }

    std::size_t Count(const std::string& entry) const
    {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
    }

    std::vector<std::string> Tail(std::size_t n) const
    {
        return {log.end() - static_cast<std::ptrdiff_t>(std::min(n, log.size())), log.end()};
    }

    TSimulatedDevice* sim = nullptr;   // owned by port
    std::unique_ptr<TComPortN> port;
    std::vector<std::string> log;
    Bytes received;
    std::function<void()> onRx;
};

TEST_F(ComPortSim, LineHandlersAtOpenOnChangeAndBeforeClose)
{
    sim->SetInputs({true, false});
    port->Open();
    EXPECT_EQ(log, (std::vector<std::string>{"CTS 1", "DSR 0"}));
    EXPECT_TRUE(port->CTS());

    sim->SetInputs({true, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("DSR 1") == 1; }, kWaitMs));
    sim->SetInputs({false, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("CTS 0") == 1; }, kWaitMs));
    EXPECT_FALSE(port->CTS());
    EXPECT_TRUE(port->DSR());

    port->Close();
    EXPECT_EQ(Tail(2), (std::vector<std::string>{"CTS 0", "DSR 0"}));
    EXPECT_FALSE(port->Connected());
    EXPECT_EQ(Count("CTS 1"), 1u);
}

// A pulse shorter than the line sampling shows through the driver's change
// counts as two changes; without counters only the levels are seen.
TEST_F(ComPortSim, ShortPulsesAreSeenThroughTheDriversCounts)
{
    sim->SetHasCounters(true);
    port->Open();
    // The counts' baseline is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->CounterReads() > 0; }, kWaitMs));
    sim->CountChanges({2, 0, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("CTS 0") == 2; }, kWaitMs));
    sim->CountChanges({0, 2, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("DSR 0") == 2; }, kWaitMs));
    EXPECT_EQ(log, (std::vector<std::string>{"CTS 0", "DSR 0", "CTS 1", "CTS 0", "DSR 1", "DSR 0"}));
    EXPECT_FALSE(port->CTS());

    // The same device without counters: the levels alone, nothing to see.
    port->Close();
    log.clear();
    sim->SetHasCounters(false);
    port->Open();
    sim->CountChanges({2, 2, 0});
    sim->SetInputs({true, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("CTS 1") == 1; }, kWaitMs));
    // A counted pulse would come out over the next samples, one change each.
    const int sampled = sim->InputReads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->InputReads() >= sampled + 4; }, kWaitMs));
    ASSERT_TRUE(RunPostedEvents());
    EXPECT_EQ(log, (std::vector<std::string>{"CTS 0", "DSR 0", "CTS 1"}));
}

TEST_F(ComPortSim, DeviceWithoutModemLinesReadsThemOff)
{
    sim->SetHasModemLines(false);
    sim->SetInputs({true, true});
    port->Open();
    EXPECT_EQ(log, (std::vector<std::string>{"CTS 0", "DSR 0"}));
    EXPECT_NO_THROW(port->SetDTR(true));
    EXPECT_NO_THROW(port->SetRTS(true));
}

TEST_F(ComPortSim, BreakIsReportedOnceAndIsNotData)
{
    port->Open();
    sim->Receive({0x31});
    sim->ReceiveBreak();
    sim->Receive({0x32, 0xFF, 0x00});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 4 && Count("Break") == 1; }, kWaitMs));
    EXPECT_EQ(received, (Bytes{0x31, 0x32, 0xFF, 0x00}));
    // A second break would come before a byte sent after it.
    sim->Receive({0x33});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 5; }, kWaitMs));
    EXPECT_EQ(Count("Break"), 1u);
}

TEST_F(ComPortSim, OneBatchRunsHandlersInOrder)
{
    port->Open();
    bool first = true;
    // While the first batch is being handled the event thread waits, so
    // everything that happens meanwhile arrives as one batch.
    onRx = [&] {
        if (!first)
            return;
        first = false;
        sim->Receive({2});
        sim->ReceiveBreak();
        sim->SetInputs({true, true});
    };
    log.clear();
    sim->Receive({1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("DSR 1") == 1; }, kWaitMs));
    EXPECT_EQ(log, (std::vector<std::string>{"Rx", "Rx", "Break", "CTS 1", "DSR 1"}));
    EXPECT_EQ(received, (Bytes{1, 2}));
}

TEST_F(ComPortSim, CloseServesAWaitingHandOver)
{
    port->Open();
    log.clear();
    sim->Receive({7, 0, 8});
    ASSERT_TRUE(WaitBlocked([&] { return port->EventsPending(); }));
    port->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"CTS 0", "DSR 0", "Rx"}));
    EXPECT_EQ(received, (Bytes{7, 0, 8}));
    ASSERT_TRUE(RunPostedEvents());   // the queued hand-over, run now, finds nothing
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ComPortSim, LineChangesWaitingAtCloseDoNotUndoTheOffState)
{
    port->Open();
    log.clear();
    sim->SetInputs({true, true});
    ASSERT_TRUE(WaitBlocked([&] { return port->EventsPending(); }));
    port->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"CTS 0", "DSR 0"}));
}

TEST_F(ComPortSim, HandlerClosingThePortEndsTheBatch)
{
    port->Open();
    onRx = [&] { port->Close(); };
    sim->Receive({1, 2, 3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port->Connected(); }, kWaitMs));
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
    // No event thread reads the device any more; only a queued batch could
    // still report.
    EXPECT_FALSE(port->Watching());
    sim->ReceiveBreak();
    ASSERT_TRUE(RunPostedEvents());
    EXPECT_EQ(Count("Break"), 0u);
    EXPECT_NO_THROW(port->Open());   // and the port opens again
}

TEST_F(ComPortSim, HangUpIsReportedOnceAndEndsTheThread)
{
    port->Open();
    sim->HangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count("Lost") == 1 && !port->Watching(); }, kWaitMs));
    // The thread has ended: what it queued is all there is.
    ASSERT_TRUE(RunPostedEvents());
    EXPECT_EQ(Count("Lost"), 1u);
    EXPECT_TRUE(port->Connected());
    const std::uint8_t b = 0x41;
    try {
        port->Write(&b, 1);
        ADD_FAILURE() << "write to a lost device succeeded";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Code(), EIO);
        EXPECT_STREQ(e.what(), "WriteFile function failed (win error code: 5)");
    }
    EXPECT_NO_THROW(port->Close());
}

TEST_F(ComPortSim, WriteTimesOutWithFewerBytesThenGoesThrough)
{
    port->SetTimeouts({1, 30});
    port->Open();
    const Bytes data = {0x11, 0x13, 0x00};
    sim->SetAcceptWrites(false);
    EXPECT_EQ(port->Write(data.data(), data.size()), 0u);
    sim->SetAcceptWrites(true);
    EXPECT_EQ(port->Write(data.data(), data.size()), 3u);
    EXPECT_EQ(sim->Sent(), data);
}

struct ClosedCase {
    const char* Name;
    std::function<void(TComPortN&)> Call;
    const char* Message;
};

TEST_F(ComPortSim, OperationsOnAClosedPortRaise)
{
    const ClosedCase cases[] = {
        {"write", [](TComPortN& p) { std::uint8_t b = 0; p.Write(&b, 1); },
         "WriteFile function failed (win error code: 9)"},
        {"read", [](TComPortN& p) { std::uint8_t b = 0; p.Read(&b, 1); },
         "ReadFile function failed (win error code: 9)"},
        {"dtr", [](TComPortN& p) { p.SetDTR(true); },
         "EscapeCommFunction function failed (win error code: 9)"},
        {"rts", [](TComPortN& p) { p.SetRTS(false); },
         "EscapeCommFunction function failed (win error code: 9)"},
    };
    for (const ClosedCase& c : cases) {
        try {
            c.Call(*port);
            ADD_FAILURE() << c.Name << " did not raise";
        } catch (const EComPort& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Name;
        }
    }
    EXPECT_NO_THROW(port->Close());
}

TEST_F(ComPortSim, OutputLinesFollowOnlyTheProgram)
{
    port->Open();
    // The open raised both lines; the component lowered them again.
    EXPECT_FALSE(sim->Output(TOutputLine::Dtr));
    EXPECT_FALSE(sim->Output(TOutputLine::Rts));
    port->SetRTS(true);
    EXPECT_TRUE(sim->Output(TOutputLine::Rts));
    EXPECT_FALSE(sim->Output(TOutputLine::Dtr));
    port->SetBaudRate(br19200);   // the device raises both lines on a change
    EXPECT_TRUE(sim->Output(TOutputLine::Rts));
    EXPECT_FALSE(sim->Output(TOutputLine::Dtr));
}

TEST_F(ComPortSim, BreaksAndLineChangesCarryTheTimeTheEventThreadSawThem)
{
    std::vector<std::int64_t> seen;   // monotonic: event stamp, then handler time
    port->OnBreak = [&] { seen.insert(seen.end(), {port->EventStamp().MonotonicNs, StampNow().MonotonicNs}); };
    port->OnCTSChange = [&](bool) { seen.insert(seen.end(), {port->EventStamp().MonotonicNs, StampNow().MonotonicNs}); };
    port->Open();
    seen.clear();
    const std::int64_t start = StampNow().MonotonicNs;
    sim->ReceiveBreak();
    sim->SetInputs({true, false});
    // The UI thread is busy; the event thread stamps what it sees meanwhile:
    // the break, whose batch then waits, and the line at a sample after the
    // change (the next sample began after that one was stamped).
    const int sampled = sim->InputReads();
    ASSERT_TRUE(WaitBlocked([&] { return port->EventsPending() && sim->InputReads() >= sampled + 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }, kWaitMs));
    for (std::size_t i = 0; i < seen.size(); i += 2) {
        EXPECT_GE(seen[i], start);
        EXPECT_GT(seen[i + 1] - seen[i], 100'000'000) << "stamped when handled, not when seen";
    }
    // The close calls the line handler; seen goes with this test.
    port->OnBreak = nullptr;
    port->OnCTSChange = nullptr;
}

TEST_F(ComPortSim, BreakIsHeldForItsTimeWithoutBlockingTheCaller)
{
    port->Open();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(port->SendBreak(250));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(sim->BreakOn());
    // A second break while the first is on is refused.
    EXPECT_FALSE(port->SendBreak(250));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sim->BreakOn(); }, kWaitMs));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // Measured at the device, so a busy machine cannot make it look shorter.
    EXPECT_GE(sim->LastBreakHeld(), std::chrono::milliseconds(250));
    EXPECT_FALSE(port->BreakOn());
    EXPECT_TRUE(port->SendBreak(250));
    EXPECT_EQ(sim->BreaksSent(), 2);
}

TEST_F(ComPortSim, CloseEndsABreakAndItsTimerTouchesNoLaterSession)
{
    port->Open();
    ASSERT_TRUE(port->SendBreak(250));
    port->Close();
    EXPECT_FALSE(sim->BreakOn());
    port->Open();
    ASSERT_TRUE(port->SendBreak(400));
    // The first break's timer runs out meanwhile and leaves the second on
    // for its whole time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sim->BreakOn(); }, kWaitMs));
    EXPECT_GE(sim->LastBreakHeld(), std::chrono::milliseconds(400));
}

TEST_F(ComPortSim, BreakWhereTheDeviceCannotSendOneFailsQuietly)
{
    sim->SetHasModemLines(false);
    port->Open();
    EXPECT_FALSE(port->SendBreak(250));
    port->Close();
    EXPECT_THROW(port->SendBreak(250), EComPort);
}

TEST_F(ComPortSim, SettingsStoredWhileClosedApplyAtOpenAndAtOnceWhileOpen)
{
    port->SetBaudRate(br56000);
    port->SetStopBits(sbOneStopBit);
    EXPECT_EQ(sim->Applied().Speed, 0u);   // nothing applied while closed
    port->Open();
    EXPECT_EQ(sim->Applied().Speed, 56000u);
    port->SetBaudRate(br128000);
    EXPECT_EQ(sim->Applied().Speed, 128000u);
}

// The rate the device reads back after every apply: rounded within the
// tolerance is the rate asked, further off it is run and told (Rate), and
// the rate the line ran before is a refusal, which fails the open or raises
// from the setter as a refused setting does.
TEST_F(ComPortSim, TheRateReadBackIsMadeRunOrRefused)
{
    // A driver that rounds every rate to a multiple of 1000 up to 3 Mbit/s
    // and keeps its rate for 256000, which its UART cannot make.
    sim->SetRateMaker([](std::uint32_t asked, std::uint32_t running) -> std::uint32_t {
        if (asked == 256000)
            return running == 0 ? 9600 : running;
        return std::min<std::uint32_t>(asked / 1000 * 1000, 3000000);
    });
    port->SetBitRate(74880);
    port->Open();
    EXPECT_EQ(sim->RunningRate(), 74000u);
    EXPECT_EQ(port->Rate(), (TComPortN::TRateInForce{74880, 74000}));
    EXPECT_FALSE(port->RateOff());

    port->SetBitRate(3500000);
    EXPECT_EQ(port->Rate(), (TComPortN::TRateInForce{3500000, 3000000}));
    EXPECT_TRUE(port->RateOff());
    // Applied again with another setting, the rounded rate is no refusal.
    port->SetParityBits(prEven);
    EXPECT_EQ(port->Rate(), (TComPortN::TRateInForce{3500000, 3000000}));

    try {
        port->SetBaudRate(br256000);
        ADD_FAILURE() << "no failure";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Text(), "SetCommState function failed");
        EXPECT_EQ(e.Code(), EINVAL);
    }
    // The component keeps the rate the device ran, asked of it once more.
    EXPECT_EQ(BitsPerSecondOf(port->LineSettings()), 3500000u);
    EXPECT_EQ(port->Rate(), (TComPortN::TRateInForce{3500000, 3000000}));
    EXPECT_TRUE(port->Connected());
    port->Close();

    // At the open the refusal fails it, naming the step.
    port->SetBaudRate(br256000);
    EXPECT_THROW(port->Open(), EComPort);
    EXPECT_FALSE(port->Connected());
    EXPECT_STREQ(port->LastOpenFailure().Call, TComPortN::kRateStep);
    EXPECT_EQ(port->Rate(), (TComPortN::TRateInForce{256000, 3000000}));
}

// Low latency is asked of the driver at every open where the port's options
// say so; a driver that refuses it leaves the open going on.
TEST_F(ComPortSim, LowLatencyIsAskedAtOpenAndARefusalLetsTheOpenGoOn)
{
    TPortOptions options;
    port->SetOptionsLookup([&](std::string_view name) {
        EXPECT_EQ(name, "/dev/simulated");
        return options;
    });
    port->Open();
    EXPECT_FALSE(sim->LowLatency());
    EXPECT_TRUE(port->LowLatencyRefusal().Ok());
    port->Close();

    options.LowLatency = true;
    port->Open();
    EXPECT_TRUE(sim->LowLatency());
    EXPECT_TRUE(port->LowLatencyRefusal().Ok());
    port->Close();

    sim->SetLowLatencyError(ENOTTY);
    port->Open();
    EXPECT_TRUE(port->Connected());
    EXPECT_FALSE(sim->LowLatency());
    EXPECT_EQ(port->LowLatencyRefusal().Error, ENOTTY);
    port->Close();

    // The next open that does not ask forgets the refusal.
    options.LowLatency = false;
    port->Open();
    EXPECT_TRUE(port->LowLatencyRefusal().Ok());
}

// RS-485 from the port's options at every open: the settings reach the
// driver before the line settings; a driver without the mode fails the
// open when it is to be on, not when it is to be off; settings the table
// could not give fail the open too.
TEST_F(ComPortSim, Rs485IsSetAtEveryOpenAndARefusalFailsTheOpen)
{
    TPortOptions options;
    port->SetOptionsLookup([&](std::string_view) { return options; });
    port->Open();
    EXPECT_FALSE(sim->Rs485().has_value());   // left as the driver has it
    port->Close();

    const TRs485Settings on{true, false, true, 2, 7, true};
    options.Rs485 = on;
    port->Open();
    EXPECT_EQ(sim->Rs485(), on);
    port->Close();
    port->Open();
    EXPECT_EQ(sim->Rs485(), on);   // again at the next open
    port->Close();

    sim->SetRs485Error(ENOTTY);
    EXPECT_THROW(port->Open(), EComPort);
    EXPECT_FALSE(port->Connected());
    EXPECT_FALSE(sim->IsOpen());
    EXPECT_STREQ(port->LastOpenFailure().Call, TComPortN::kRs485Step);
    EXPECT_EQ(port->LastOpenFailure().Error, ENOTTY);

    options.Rs485 = TRs485Settings{};   // off: a driver without the mode has it off
    port->Open();
    EXPECT_TRUE(port->Connected());
    port->Close();

    options.Rs485.reset();
    options.Rs485Unreadable = true;
    EXPECT_THROW(port->Open(), EComPort);
    EXPECT_STREQ(port->LastOpenFailure().Call, TComPortN::kRs485SettingsStep);
    EXPECT_FALSE(sim->IsOpen());
}

TEST_F(ComPortSim, RefusedCombinationFailsTheOpenAndLeavesThePortClosed)
{
    port->SetDataBits(dbFive);   // with the default two stop bits
    try {
        port->Open();
        ADD_FAILURE() << "open succeeded";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Text(), "SetCommState function failed");
    }
    EXPECT_FALSE(port->Connected());
    EXPECT_FALSE(sim->IsOpen());
    port->SetStopBits(sbOne5StopBits);
    EXPECT_NO_THROW(port->Open());
}

// A refused setting raises, and the component keeps what the device has:
// the settings before it, which go to the device once more.
TEST_F(ComPortSim, RefusedSettingWhileOpenRaisesAndTheOldSettingsStay)
{
    port->Open();
    const TRawLine before = sim->Applied();
    const int appliedBefore = sim->ApplyCount();
    EXPECT_THROW(port->SetStopBits(sbOne5StopBits), EComPort);
    EXPECT_EQ(port->StopBits(), sbTwoStopBits);
    EXPECT_EQ(sim->Applied(), before);
    EXPECT_EQ(sim->ApplyCount(), appliedBefore + 1) << "the old settings are applied again";
    EXPECT_NO_THROW(port->SetStopBits(sbOneStopBit));
    sim->SetApplyError(EIO);
    try {
        port->SetBaudRate(br300);
        ADD_FAILURE() << "setting went through";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "SetCommState function failed (win error code: 5)");
    }
    EXPECT_EQ(port->BaudRate(), br9600);
    EXPECT_EQ(port->StopBits(), sbOneStopBit);
    EXPECT_TRUE(port->Connected());
    // Closed, a setting is only stored.
    port->Close();
    port->SetBaudRate(br300);
    EXPECT_EQ(port->BaudRate(), br300);
}

TEST_F(ComPortSim, OpenFailureRaisesWithTheSystemError)
{
    sim->SetOpenError(EACCES);
    try {
        port->Open();
        ADD_FAILURE() << "open succeeded";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "Unable to open com port (win error code: 13)");
    }
    EXPECT_EQ(port->LastOpenFailure().Error, EACCES);
    EXPECT_FALSE(port->Connected());
    EXPECT_TRUE(log.empty());
}

TEST_F(ComPortSim, PortNameIsResolvedAtEveryOpen)
{
    std::string mapped = "/dev/ttyUSB1";
    port->SetPortLookup([&](std::string_view name) -> std::optional<std::string> {
        if (name == "COM3")
            return mapped;
        return std::nullopt;
    });
    port->SetPort("COM3");
    port->Open();
    EXPECT_EQ(sim->OpenedPath(), "/dev/ttyUSB1");
    port->Close();
    mapped = "/dev/ttyACM0";
    port->Open();
    EXPECT_EQ(sim->OpenedPath(), "/dev/ttyACM0");
    EXPECT_EQ(port->DevicePath(), "/dev/ttyACM0");
}

TEST_F(ComPortSim, DestroyingAnOpenPortWithAWaitingBatchIsSafe)
{
    port->Open();
    sim->Receive({1});
    ASSERT_TRUE(WaitBlocked([&] { return port->EventsPending(); }));
    port.reset();
    ASSERT_TRUE(RunPostedEvents());   // the queued hand-over died with the port
    EXPECT_EQ(received, (Bytes{1}));
}

}
