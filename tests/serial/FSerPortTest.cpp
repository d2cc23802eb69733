// The channel port module on simulated devices (and on one pseudo-terminal
// pair shared by both channels), with a fake main window as sink.
#include "serial/FSerPort.h"

#include "kit/Tasten.h"
#include "platform/gui/Colors.h"
#include "platform/serial/EComPort.h"
#include "tests/support/SimulatedDevice.h"
#include "platform/serial/tty/TermiosDevice.h"
#include "serial/ChannelRecorder.h"
#include "serial/ChannelSink.h"
#include "serial/TransmitQueue.h"
#include "tests/support/PtyPair.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An upper bound only: qWaitFor returns as soon as its condition holds, so a generous value costs
// time just in a failing test.
constexpr int kWaitMs = 5000;
// Given to the LEDs at the start, so that a test can tell an LED the form has not set from one it
// has set to red.
constexpr TColor kUntouched = 0x123456;

// Stands in for the main window: it keeps what the form hands over, by channel, and lends it real
// LED widgets whose colours the tests read. With throwAt it can also refuse one byte.
class TFakeSink final : public TChannelSink {
public:
    TFakeSink()
    {
        for (int i = 0; i < 6; ++i) {
            leds_[i] = new TLedCheck(&parent_);
            leds_[i]->SetLedCol(kUntouched);
        }
    }

    // throwAt is compared with the number of bytes the channel already has, so 2 makes the third
    // byte fail. It is cleared before the throw, so the failure comes once and a test can see from
    // the empty value that it has happened.
    void AppendReceived(int channel, std::uint8_t b) override
    {
        if (throwAt && received[channel].size() == *throwAt) {
            throwAt.reset();
            throw std::runtime_error("display refused the byte");
        }
        received[channel].push_back(b);
    }
    void AppendReceived(int channel, const std::uint8_t* bytes, std::size_t count) override
    {
        // Noted before the bytes are passed on, so a block that fails halfway is still listed with
        // its full size.
        blocks[channel].push_back(count);
        for (std::size_t i = 0; i < count; ++i)
            AppendReceived(channel, bytes[i]);
    }
    // leds_ holds the BRK pair, then CTS, then DSR, with channel 1 first in each pair: channel 2
    // has indexes 1, 3 and 5. Channels other than 1 and 2 would reach a wrong LED or leave the
    // array.
    TLedCheck& BrkLed(int channel) override { return *leds_[channel - 1]; }
    TLedCheck& CtsLed(int channel) override { return *leds_[channel + 1]; }
    TLedCheck& DsrLed(int channel) override { return *leds_[channel + 3]; }
    void DeviceLost(int channel) override { lost.push_back(channel); }
    void SendFailed(int channel, const std::exception& error) override
    {
        sendFailures.push_back(std::to_string(channel) + ": " + error.what());
    }

    std::map<int, Bytes> received;
    std::map<int, std::vector<std::size_t>> blocks;   // sizes of the block calls
    std::vector<int> lost;
    std::vector<std::string> sendFailures;
    std::optional<std::size_t> throwAt;

private:
    // Owns the LEDs as their Qt parent, which is why leds_ has plain pointers and no delete.
    QWidget parent_;
    TLedCheck* leds_[6] = {};
};

// Keeps every event, as text: "1 Opened COM1 /dev/sim-COM1", "2 Rx 41 42",
// "1 Lines CTS DTR"...
class TFakeRecorder final : public TChannelRecorder {
public:
    bool Recording() const override { return on; }
    void Record(TRecordEvent event) override
    {
        // Indexed by the numeric value of TRecordKind, so the names must stay in the order of its
        // enumerators.
        static const char* const kKinds[] = {"Rx", "Tx", "Lines", "Out", "BreakIn", "BreakOut", "Opened"};
        std::string text = std::to_string(event.Channel) + " " + kKinds[static_cast<int>(event.Kind)];
        if (event.Kind == TRecordKind::Opened)
            text += " " + event.Port + " " + event.Device;
        for (std::uint8_t b : event.Bytes) {
            // Exactly a blank, two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            text += hex;
        }
        if (event.Kind == TRecordKind::LineChange || event.Kind == TRecordKind::OutputChange) {
            // The lines that are on follow in a fixed order; with none on, the text ends after the
            // kind, as in "2 Lines".
            const TLineStates& l = event.Lines;
            text += std::string(l.Cts ? " CTS" : "") + (l.Dsr ? " DSR" : "") + (l.Dtr ? " DTR" : "")
                + (l.Rts ? " RTS" : "");
        }
        // A wrong time becomes part of the text and so breaks the comparison with the expected
        // list. Equal monotonic stamps are allowed; only going back is an error.
        if (event.Stamp.RealtimeUs <= 0 || event.Stamp.MonotonicNs < lastMonotonic)
            text += " (bad stamp)";
        lastMonotonic = event.Stamp.MonotonicNs;
        events.push_back(text);
    }

    bool on = true;
    std::vector<std::string> events;
    std::int64_t lastMonotonic = 0;
};

// A form with one simulated device for each channel. The tests drive the devices through sim,
// indexed by channel with 0 unused, and read the outcome from the sink. The sim pointers dangle as
// soon as the form is deleted.
class SerFormSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto d1 = std::make_unique<TSimulatedDevice>();
        auto d2 = std::make_unique<TSimulatedDevice>();
        // Taken before the move below, which leaves d1 and d2 empty.
        sim[1] = d1.get();
        sim[2] = d2.get();
        form = new TSerForm(nullptr, std::move(d1), std::move(d2));
        // Turns COM1 into /dev/sim-COM1, so the tests do not depend on the machine's real ports
        // and can recognise the path in messages.
        form->SetPortLookup([](std::string_view name) -> std::optional<std::string> {
            return "/dev/sim-" + std::string(name);
        });
        form->SetSink(&sink);
        form->SetPortName(1, "COM1");
        form->SetPortName(2, "COM2");
    }

    // Some tests delete the form themselves; the QPointer is then null and this delete does
    // nothing. The form has to go here, while the sink it points to still exists.
    void TearDown() override { delete form.data(); }

    TSimulatedDevice* sim[3] = {};   // owned by the form's ports
    QPointer<TSerForm> form;
    TFakeSink sink;
};

TEST_F(SerFormSim, RecorderSeesEveryEventOfBothChannelsInOrder)
{
    TFakeRecorder recorder;
    form->SetRecorder(&recorder);
    // The first value is CTS, the second DSR. Set before the open, so that the state recorded on
    // opening already shows CTS.
    sim[1]->SetInputs({true, false});
    ASSERT_TRUE(form->OpenPort(1));
    ASSERT_TRUE(form->OpenPort(2));
    form->SetDTR(1, true);
    sim[1]->Receive({0x41, 0x42});
    // Received bytes come through the event loop, sent ones are recorded by the call itself;
    // without this wait the Tx of channel 2 could come before the Rx of channel 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.received[1].size() == 2; }, kWaitMs));
    form->SendByte(2, 0x0D);
    sim[2]->ReceiveBreak();
    // Two events for each open, then Out, Rx, Tx and BreakIn make 8.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 8; }, kWaitMs));
    sim[1]->SetInputs({false, true});
    // Both lines changed in one step, yet each gives a record of its own, so two more are due and
    // the first shows neither CTS nor DSR.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 10; }, kWaitMs));
    form->SendBreak(1);
    form->SendBreak(1);   // still on: nothing
    form->ClosePort(2);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "1 Opened COM1 /dev/sim-COM1",
                                   "1 Lines CTS",
                                   "2 Opened COM2 /dev/sim-COM2",
                                   "2 Lines",
                                   "1 Out CTS DTR",
                                   "1 Rx 41 42",
                                   "2 Tx 0D",
                                   "2 BreakIn",
                                   "1 Lines DTR",   // CTS went off, then DSR came on
                                   "1 Lines DSR DTR",
                                   "1 BreakOut",
                                   "2 Lines",
                                   "2 Lines",
                               }));
    EXPECT_EQ(sim[1]->BreaksSent(), 1);
    EXPECT_TRUE(sim[1]->BreakOn());
    // Nobody switches the break off here: it has to end by itself while the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sim[1]->BreakOn(); }, kWaitMs));
}

TEST_F(SerFormSim, NothingIsRecordedWhileTheRecorderIsIdle)
{
    TFakeRecorder recorder;
    recorder.on = false;
    form->SetRecorder(&recorder);
    ASSERT_TRUE(form->OpenPort(1));
    sim[1]->Receive({0x41});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.received[1].size() == 1; }, kWaitMs));
    form->SendByte(1, 0x42);
    form->SendBreak(1);
    // The byte has reached the sink and the break reaches the device, so the list is empty because
    // the recorder is idle and not for lack of events.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(sim[1]->BreaksSent(), 1);
}

TEST_F(SerFormSim, BreakOnAClosedPortDoesNothing)
{
    TFakeRecorder recorder;
    form->SetRecorder(&recorder);
    form->SendBreak(1);
    form->SendBreak(3);
    EXPECT_EQ(sim[1]->BreaksSent(), 0);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SerFormSim, GlobalReferenceFollowsTheForm)
{
    EXPECT_EQ(SerForm, form.data());
    delete form.data();
    // The global must be cleared with the form, or later users would follow a dangling pointer.
    EXPECT_EQ(SerForm, nullptr);
}

TEST_F(SerFormSim, DesignTimeSettings)
{
    for (TComPortN* port : {&form->ComPort1, &form->ComPort2}) {
        EXPECT_FALSE(port->Connected());
        // SetUp has already named channel 2 COM2, yet its port still says COM1: SetPortName alone
        // does not reach the port.
        EXPECT_EQ(port->Port(), "COM1");
        EXPECT_EQ(port->BaudRate(), br9600);
        EXPECT_EQ(port->ParityBits(), prNone);
        EXPECT_EQ(port->DataBits(), dbEight);
        EXPECT_EQ(port->StopBits(), sbTwoStopBits);
        // By the Win32 rule for this pair of values a write of n bytes may take 100 * n + 1000 ms,
        // so 1100 ms for a single byte.
        EXPECT_EQ(port->Timeouts().WriteTotalMultiplier, 100);
        EXPECT_EQ(port->Timeouts().WriteTotalConstant, 1000);
    }
    EXPECT_EQ(form->PortName(3), "");
}

TEST_F(SerFormSim, TenWaitingBytesGoInOrderInOneBlock)
{
    ASSERT_TRUE(form->OpenPort(1));
    // Has zero, 0x11 and 0x13 (XON and XOFF), 0xFF, CR and LF in it, values that flow control or
    // terminal handling could swallow or change.
    const Bytes ten = {0x00, 0x11, 0x13, 0xFF, 0x41, 0x0D, 0x0A, 0x80, 0x7F, 0x20};
    sim[1]->Receive(ten);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.received[1].size() >= ten.size(); }, kWaitMs));
    EXPECT_EQ(sink.received[1], ten);
    // One entry of 10: the bytes were handed over in a single call and not one by one.
    EXPECT_EQ(sink.blocks[1], std::vector<std::size_t>{ten.size()});
    EXPECT_TRUE(sink.received[2].empty());
    // A receive event that finds nothing waiting passes nothing on.
    form->ComPort1RxChar(0);
    EXPECT_EQ(sink.received[1].size(), ten.size());
}

TEST_F(SerFormSim, FailingAppendEndsTheLoopAndLaterBytesComeNextEvent)
{
    ASSERT_TRUE(form->OpenPort(2));
    sink.throwAt = 2;
    sim[2]->Receive({1, 2, 3, 4});
    // Two received bytes alone would not show that the third has already failed; the cleared
    // throwAt does. Only then may the next byte be sent, or it could join the first block.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.throwAt && sink.received[2].size() == 2; }, kWaitMs));
    sim[2]->Receive({5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.received[2].size() == 3; }, kWaitMs));
    // The bytes before the failing one were kept; the failing one and the
    // rest of its block are gone; what was not read yet comes next event.
    EXPECT_EQ(sink.received[2], (Bytes{1, 2, 5}));
    // The first block was handed over as four bytes although only two were kept.
    EXPECT_EQ(sink.blocks[2], (std::vector<std::size_t>{4, 1}));
}

TEST_F(SerFormSim, LineLedsFollowOpenChangesAndClose)
{
    sim[1]->SetInputs({true, false});
    ASSERT_TRUE(form->OpenPort(1));
    // Read without waiting: OpenPort itself sets the LEDs from the lines' present state. Later
    // changes come through the event loop and need the wait below.
    EXPECT_EQ(sink.CtsLed(1).LedCol(), clLime);
    EXPECT_EQ(sink.DsrLed(1).LedCol(), clRed);
    sim[1]->SetInputs({true, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.DsrLed(1).LedCol() == clLime; }, kWaitMs));
    form->ClosePort(1);
    EXPECT_EQ(sink.CtsLed(1).LedCol(), clRed);
    EXPECT_EQ(sink.DsrLed(1).LedCol(), clRed);
    // Channel 2 was not opened, so its LEDs must still have their starting colour.
    EXPECT_EQ(sink.CtsLed(2).LedCol(), kUntouched);
    EXPECT_EQ(sink.DsrLed(2).LedCol(), kUntouched);
}

TEST_F(SerFormSim, BreakFlashesTheChannelsBrkLed)
{
    ASSERT_TRUE(form->OpenPort(2));
    sim[2]->ReceiveBreak();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.BrkLed(2).LedFlash(); }, kWaitMs));
    EXPECT_FALSE(sink.BrkLed(1).LedFlash());
    // A break is a signal of its own and must not also show up as a received zero byte.
    EXPECT_TRUE(sink.received[2].empty());
}

TEST_F(SerFormSim, ReopenUsesTheCurrentPortName)
{
    sim[1]->SetInputs({true, true});
    ASSERT_TRUE(form->OpenPort(1));
    EXPECT_EQ(sim[1]->OpenedPath(), "/dev/sim-COM1");
    form->SetPortName(1, "COM5");
    // The port is still open under its old name; opening again moves it to the new one without a
    // ClosePort before.
    ASSERT_TRUE(form->OpenPort(1));
    EXPECT_EQ(sim[1]->OpenedPath(), "/dev/sim-COM5");
    EXPECT_EQ(sink.CtsLed(1).LedCol(), clLime);
}

TEST_F(SerFormSim, OutputLinesOnlyWhileOpenAndNeverReporting)
{
    EXPECT_NO_THROW(form->SetDTR(1, true));
    EXPECT_NO_THROW(form->SetRTS(1, true));
    ASSERT_TRUE(form->OpenPort(1));
    // The DTR asked for while the port was closed was dropped, not kept for the open.
    EXPECT_FALSE(sim[1]->Output(TOutputLine::Dtr));
    form->SetRTS(1, true);
    form->SetDTR(1, true);
    EXPECT_TRUE(sim[1]->Output(TOutputLine::Rts));
    EXPECT_TRUE(sim[1]->Output(TOutputLine::Dtr));
    sim[1]->HangUp();   // the device now fails every call
    EXPECT_NO_THROW(form->SetDTR(1, false));
}

TEST_F(SerFormSim, HandshakeChangesNothing)
{
    ASSERT_TRUE(form->OpenPort(1));
    // RTS is switched on first, so that a handshake mode that reset the outputs or took RTS over
    // would show. The mode 7 is passed like the others and must change nothing either.
    form->SetRTS(1, true);
    const TRawLine before = sim[1]->Applied();
    for (int mode : {0, 1, 2, 7})
        form->SetHandshake(1, mode);
    EXPECT_EQ(sim[1]->Applied(), before);
    EXPECT_TRUE(sim[1]->Output(TOutputLine::Rts));
    EXPECT_FALSE(sim[1]->Output(TOutputLine::Dtr));
}

TEST_F(SerFormSim, SettingsOnAClosedPortApplyAtTheNextOpen)
{
    form->SetBaudRate(2, br256000);
    form->SetParity(2, prMark);
    form->SetDataBits(2, dbSeven);
    form->SetStopBits(2, sbOneStopBit);
    ASSERT_TRUE(form->OpenPort(2));
    // The rate was kept in the closed port and reached the device with the open.
    EXPECT_EQ(sim[2]->Applied().Speed, 256000u);
    EXPECT_EQ(form->ComPort2.ParityBits(), prMark);
    // Settings belong to one channel; the other keeps its default.
    EXPECT_EQ(form->ComPort1.BaudRate(), br9600);
}

TEST_F(SerFormSim, RefusedSettingOnAnOpenPortReachesTheCaller)
{
    ASSERT_TRUE(form->OpenPort(1));
    // The port has its default of 8 data bits, with which 1.5 stop bits are refused. The error
    // must come out of the setter as an exception, and the 22 in its text is EINVAL.
    try {
        form->SetStopBits(1, sbOne5StopBits);
        ADD_FAILURE() << "1.5 stop bits with 8 data bits were taken";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "SetCommState function failed (win error code: 22)");
    }
    // A refused setting does not close the port.
    EXPECT_TRUE(form->ComPort1.Connected());
}

TEST_F(SerFormSim, FailedOpenReturnsFalseAndNamesTheReason)
{
    sim[2]->SetOpenError(EACCES);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(form->OpenPort(2));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 looks at the start only, so this tests the prefix.
    EXPECT_EQ(err.rfind("zandrel: cannot open COM2 (/dev/sim-COM2): ", 0), 0u) << err;
    // For EACCES the message also names the group whose members usually may open serial ports.
    EXPECT_NE(err.find("dialout"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(form->ComPort2.Connected());
    // A failed open must leave the LEDs alone and not turn them red as a close does.
    EXPECT_EQ(sink.CtsLed(2).LedCol(), kUntouched);
}

// A byte the port cannot take waits behind the earlier ones; SendByte returns
// at once and the window goes on handling events.
TEST_F(SerFormSim, SendByteReturnsAtOnceAndWaitingBytesGoInOrder)
{
    ASSERT_TRUE(form->OpenPort(1));
    // From here the device takes no bytes, so what is sent piles up in the transmit queue.
    sim[1]->SetAcceptWrites(false);
    form->SendByte(1, 0x41);
    form->SendByte(1, 0x42);
    EXPECT_EQ(form->SendWaiting(1), 2u);
    // A byte arriving while two wait to go out shows that the event loop is not held up by the
    // stalled sending.
    sim[1]->Receive({0x07});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.received[1].size() == 1; }, kWaitMs));
    // Comes while others wait and must queue behind them, which the order 0x41, 0x42, 0x43 shows
    // at the end.
    form->SendByte(1, 0x43);
    EXPECT_TRUE(sim[1]->Sent().empty());
    sim[1]->SetAcceptWrites(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SendWaiting(1) == 0; }, kWaitMs));
    EXPECT_EQ(sim[1]->Sent(), (Bytes{0x41, 0x42, 0x43}));
    EXPECT_EQ(form->SendWaiting(2), 0u);
    EXPECT_TRUE(sink.sendFailures.empty());
}

// One failure: one report, and every waiting byte ends with it.
TEST_F(SerFormSim, WaitingBytesEndWithOneReport)
{
    const std::string writeFailed = "WriteFile function failed (win error code: ";
    struct Case {
        const char* Name;
        std::function<void()> End;
        int Error;
    };
    const Case cases[] = {
        {"device hung up", [&] { sim[1]->HangUp(); }, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The sink outlives a round, so reports of an earlier case would satisfy the wait below at
        // once.
        sink.sendFailures.clear();
        ASSERT_TRUE(form->OpenPort(1));
        sim[1]->SetAcceptWrites(false);
        for (const std::uint8_t b : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}})
            form->SendByte(1, b);
        c.End();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.sendFailures.empty(); }, kWaitMs));
        // Nothing more: neither from the event thread, once it has ended, nor
        // from a retry of the transmit queue.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ComPort1.Watching(); }, kWaitMs));
        // Runs the timers for three retry periods, long enough for a queue that is still active to
        // try again and report a second time.
        ASSERT_TRUE(RunTimersDue(3 * TTransmitQueue::kRetryMs));
        EXPECT_EQ(sink.sendFailures,
                  std::vector<std::string>{"1: " + writeFailed + std::to_string(c.Error) + ")"});
        EXPECT_EQ(form->SendWaiting(1), 0u);
        EXPECT_TRUE(sim[1]->Sent().empty());
        form->ClosePort(1);
        // The close finds an empty queue and so adds no report to the first.
        EXPECT_EQ(sink.sendFailures.size(), 1u);
    }
    // On a closed port SendByte itself raises, as before.
    EXPECT_THROW(form->SendByte(1, 0x41), EComPort);
}

// Closing is no failure: the bytes still waiting are dropped and counted for
// the caller, and the sink hears nothing.
TEST_F(SerFormSim, ClosingDropsTheWaitingBytesAndSaysHowMany)
{
    ASSERT_TRUE(form->OpenPort(1));
    sim[1]->SetAcceptWrites(false);
    for (const std::uint8_t b : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}})
        form->SendByte(1, b);
    EXPECT_EQ(form->ClosePort(1), 3u);
    // Gives a retry timer left running by the close the time to fire and show itself as a failure.
    ASSERT_TRUE(RunTimersDue(3 * TTransmitQueue::kRetryMs));
    EXPECT_TRUE(sink.sendFailures.empty());
    EXPECT_EQ(form->SendWaiting(1), 0u);
    EXPECT_TRUE(sim[1]->Sent().empty());
    EXPECT_EQ(form->ClosePort(1), 0u) << "closed already";
    ASSERT_TRUE(form->OpenPort(1));
    EXPECT_EQ(form->ClosePort(1), 0u) << "nothing waited";
}

TEST_F(SerFormSim, WithoutASinkAFailedSendIsOneLineOnStandardError)
{
    // Replaces the sink from SetUp; failures now have nobody to go to but standard error.
    form->SetSink(nullptr);
    ASSERT_TRUE(form->OpenPort(1));
    sim[1]->SetAcceptWrites(false);
    // Must be waiting before the device hangs up, since the line under test is about an unsent
    // byte.
    form->SendByte(1, 0x41);
    ::testing::internal::CaptureStderr();
    sim[1]->HangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ComPort1.Connected(); }, kWaitMs));
    // The vanished device closes the port, or the failed write comes first;
    // the loss itself has its own line, which comes first.
    std::string line = ::testing::internal::GetCapturedStderr();
    const std::string lost = "zandrel: lost COM1 (/dev/sim-COM1): ";
    // Cuts the first line with its newline, so that what remains can be compared as a whole; a
    // second line about the byte would then fail the test.
    if (line.starts_with(lost))
        line.erase(0, line.find('\n') + 1);
    EXPECT_TRUE(
        line == "zandrel: channel 1: COM1: 1 typed byte was not sent\n"
        || line == "zandrel: channel 1: WriteFile function failed (win error code: " + std::to_string(EIO) + ")\n")
        << line;
}

TEST_F(SerFormSim, DestroyingTheFormWithBytesWaitingIsQuiet)
{
    ASSERT_TRUE(form->OpenPort(2));
    sim[2]->SetAcceptWrites(false);
    form->SendByte(2, 0x41);
    // Takes the simulated devices with it, so from here on sim must not be used; the sink belongs
    // to the fixture and can still be asked.
    delete form.data();
    // A retry of the transmit queue, were it left running, would be due.
    ASSERT_TRUE(RunTimersDue(3 * TTransmitQueue::kRetryMs));
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(sink.sendFailures.empty());
}

TEST_F(SerFormSim, VanishedDeviceIsReportedOnceWithItsReason)
{
    ASSERT_TRUE(form->OpenPort(2));
    EXPECT_EQ(form->LostReason(2), "");
    ::testing::internal::CaptureStderr();
    sim[2]->HangUp();
    // Waits for the report and for the end of the event thread, since a second report could still
    // come while the thread runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.lost.empty() && !form->ComPort2.Watching(); }, kWaitMs));
    // The thread has ended: what it queued is all there is.
    ASSERT_TRUE(RunPostedEvents());
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sink.lost, (std::vector<int>{2}));
    const std::string reason =
        "COM2 (" + form->ComPort2.DevicePath() + "): the device does not answer (unplugged?)";
    EXPECT_EQ(form->LostReason(2), reason);
    EXPECT_EQ(form->LostReason(1), "");
    // The line goes on after the bracket with a detail that is not checked; LostReason gives the
    // text without it.
    EXPECT_EQ(written.rfind("zandrel: lost " + reason + " [", 0), 0u) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    form->ClosePort(2);
    ASSERT_TRUE(form->OpenPort(2));
    EXPECT_EQ(form->LostReason(2), "") << "a new open forgets the old loss";
}

TEST_F(SerFormSim, WithoutASinkAVanishedDeviceIsClosed)
{
    form->SetSink(nullptr);
    ASSERT_TRUE(form->OpenPort(1));
    sim[1]->Receive({1, 2});
    sim[1]->HangUp();
    // There is no sink to be told of the loss, so the form has to close the port itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ComPort1.Connected(); }, kWaitMs));
}

TEST_F(SerFormSim, ChannelsOutsideOneAndTwoAreIgnored)
{
    EXPECT_FALSE(form->OpenPort(0));
    EXPECT_FALSE(form->OpenPort(3));
    EXPECT_NO_THROW(form->ClosePort(3));
    // Unlike a send on a closed channel 1, which throws EComPort, a channel number that does not
    // exist is passed over in silence.
    EXPECT_NO_THROW(form->SendByte(0, 1));
    EXPECT_NO_THROW(form->SetBaudRate(3, br110));
    EXPECT_FALSE(sim[1]->IsOpen());
    EXPECT_FALSE(sim[2]->IsOpen());
}

// Runs the form on real terminal devices, where the lock file keeps the two channels apart.
TEST(SerFormPty, TheOtherChannelsPortDoesNotOpenAndTheHolderKeepsWorking)
{
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // Both devices lock in this one folder, so the second open finds the first one's lock. It is
    // declared before the form and so outlives it, which leaves the folder in place while the
    // ports close.
    QTemporaryDir locks;
    TSerForm form(nullptr, std::make_unique<TTermiosDevice>(locks.path().toStdString()),
                  std::make_unique<TTermiosDevice>(locks.path().toStdString()));
    TFakeSink sink;
    form.SetSink(&sink);
    // Any name leads to the same terminal, so both channels ask for one device.
    form.SetPortLookup([&](std::string_view) -> std::optional<std::string> { return pty.SlavePath(); });
    form.SetPortName(1, "COM3");
    form.SetPortName(2, "COM3");
    ASSERT_TRUE(form.OpenPort(1));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(form.OpenPort(2));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Holder and caller are the same process, so the PID in the refusal is the test's own.
    EXPECT_NE(err.find("in use by process " + std::to_string(::getpid())), std::string::npos) << err;

    // 0x13, 0x11 and 0x00 would be caught or altered by a terminal with flow control on; passing
    // them both ways also shows that the refused open did not disturb the holder's settings.
    form.SendByte(1, 0x13);
    EXPECT_EQ(pty.ReadMaster(1), (Bytes{0x13}));
    ASSERT_TRUE(pty.WriteMaster({0x11, 0x00}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.received[1].size() == 2; }, kWaitMs));
    EXPECT_EQ(sink.received[1], (Bytes{0x11, 0x00}));
    EXPECT_TRUE(sink.received[2].empty());
}

}
