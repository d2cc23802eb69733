// Network ports through the whole program: the main window and the channel
// port module on the system's devices, the Ports table of a temporary INI
// file naming "rfc2217://" and "tcp://" ports. A real ser2net started by
// the test serves a pseudo-terminal behind each kind of accepter; the tests'
// own scripted server shows what a pseudo-terminal cannot (modem lines and
// breaks).
#include "app/ChannelPanel.h"
#include "app/controls/ErrorReport.h"
#include "app/controls/LatchButton.h"
#include "app/controls/LineSettingTables.h"
#include "app/Main.h"
#include "app/controls/RateCombo.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Colors.h"
#include "platform/serial/net/TelnetCodec.h"
#include "platform/serial/tty/Termios2.h"
#include "serial/FSerPort.h"
#include "serial/PortTable.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/ScriptedRfc2217Server.h"
#include "tests/support/Ser2Net.h"
#include "tests/support/Waits.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <asm/termbits.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the received blocks into one string for comparison. Appending by pointer range keeps zero
// bytes, which a C-string append would stop at.
std::string ByteText(const ByteChunks& chunks)
{
    std::string all;
    chunks.ForEachBlock([&](const std::uint8_t* data, std::size_t n) { all.append(data, data + n); });
    return all;
}

Bytes AllByteValues()
{
    Bytes all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    return all;
}

// The main window with the channel port module on the system's devices; the
// Ports table maps COM1 to COM3 to the given paths.
class NetWindow {
public:
    // Puts both hooks in place before the window exists, so anything reported during construction
    // is recorded too. The lambdas write to beeps and errors, which are declared ahead of the
    // saved hooks and therefore already initialised. Each setter returns the hook it replaces, for
    // the destructor to put back.
    explicit NetWindow(const std::vector<std::string>& ports)
        : previousBeep_(SetBeepHook([this] { ++beeps; }))
        , previousErrors_(SetErrorReportHook([this](const QString& message) { errors.push_back(message); }))
    {
        const QString ini = dir_.filePath(QStringLiteral("Zandrel.ini"));
        std::string table = "[Ports]\n";
        // Entries are numbered from 1: two paths give "COM1=" with ports[0] and "COM2=" with
        // ports[1].
        for (std::size_t i = 0; i < ports.size(); ++i)
            table += "COM" + std::to_string(i + 1) + "=" + ports[i] + "\n";
        QFile file(ini);
        if (file.open(QIODevice::WriteOnly))
            file.write(table.c_str());
        // Closing flushes the table to disk before the window and the port lookup are given the
        // file name.
        file.close();
        window = std::make_unique<TTermMain>();
        window->SetCommandLine({});
        window->IniEditor().SetFileName(ini);
        form = std::make_unique<TSerForm>();
        form->SetPortLookup(IniPortLookup(ini.toStdString()));
        window->AttachPorts(*form);
        window->show();
        // A constructor cannot use the ASSERT macros, which return from the function, so the
        // failure is recorded and construction goes on.
        if (!QTest::qWaitForWindowExposed(window.get()))
            ADD_FAILURE() << "window not exposed";
        window->repaint();
    }
    ~NetWindow()
    {
        // The form and window are ended by hand while the INI directory still exists; left to the
        // members' reverse order, dir_ would go first. The hooks are restored last, so a beep or
        // error raised during teardown still lands in this object.
        form.reset();
        window.reset();
        SetErrorReportHook(previousErrors_);
        SetBeepHook(previousBeep_);
    }

    const ChannelControls& Controls(int channel) { return window->Channel(channel).Controls(); }
    TComPortN& Port(int channel) { return channel == 1 ? form->ComPort1 : form->ComPort2; }
    const ByteChunks& Received(int channel) { return window->Channel(channel).Data().Received(); }

    // Acts as a user's pick. QComboBox emits activated only for user interaction, so setting the
    // index from code would not raise it; the explicit emit does, even when the index is
    // unchanged.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The port index counts from 0, so 0 is COM1 and the first path given to the constructor. The
    // tests read Connected() straight after this call, so the attempt has to be finished, either
    // way, when click() returns.
    void Connect(int channel, int portIndex)
    {
        Choose(Controls(channel).PortCombo, portIndex);
        Controls(channel).ComPortBtn->click();
    }

    std::unique_ptr<TTermMain> window;
    std::unique_ptr<TSerForm> form;
    int beeps = 0;
    std::vector<QString> errors;

private:
    // Holds the temporary INI file and removes it with the directory when the object ends.
    QTemporaryDir dir_;
    std::function<void()> previousBeep_;
    std::function<void(const QString&)> previousErrors_;
};

// Gives each test two fresh pseudo-terminals and a ser2net serving them, one through RFC 2217 and
// one as a raw TCP stream. A fatal failure or a skip in SetUp keeps the test body from running, so
// the bodies can rely on a running server.
class Ser2NetPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip could pass unnoticed on CI, so a missing ser2net fails there and only skips
        // elsewhere.
        if (!TSer2Net::Installed()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "ser2net is not installed";
            GTEST_SKIP() << "ser2net is not installed (tools/install-deps.sh installs it)";
        }
        ASSERT_TRUE(rfcPty.Ok() && rawPty.Ok());
        server = std::make_unique<TSer2Net>(rfcPty.SlavePath(), rawPty.SlavePath());
        ASSERT_TRUE(server->Ok()) << server->Error();
    }

    // The slave's settings as the pseudo-terminal holds them now.
    TRawLine RfcPtyLine()
    {
        TRawLine line;
        // EXPECT rather than ASSERT, since a function that returns a value cannot hold a fatal
        // assertion.
        EXPECT_TRUE(GetRawLine(rfcPty.Observer(), line).Ok());
        return line;
    }

    // Declared before the server, so the server is destroyed first and the pseudo-terminals
    // outlive it.
    TPtyPair rfcPty;
    TPtyPair rawPty;
    std::unique_ptr<TSer2Net> server;
};

TEST_F(Ser2NetPorts, EveryByteValueGoesBothWaysOnBothKinds)
{
    NetWindow w({server->Rfc2217Url(), server->RawUrl()});
    w.Connect(1, 0);
    w.Connect(2, 1);
    ASSERT_TRUE(w.Port(1).Connected()) << w.Port(1).LastOpenFailure().Call << " " << server->Log();
    ASSERT_TRUE(w.Port(2).Connected()) << w.Port(2).LastOpenFailure().Call << " " << server->Log();
    // The table's value reaches the device as it stands.
    EXPECT_EQ(w.Port(1).DevicePath(), server->Rfc2217Url());
    EXPECT_EQ(w.Port(2).DevicePath(), server->RawUrl());
    // Panels 1 and 3 carry the connection state of channels 1 and 2; panels 0 and 2 carry their
    // notices.
    EXPECT_EQ(w.window->StatusText(1), QStringLiteral("connected"));
    EXPECT_EQ(w.window->StatusText(3), QStringLiteral("connected"));

    // The 256 values include 0xFF, Telnet's escape byte, which has to travel doubled on the RFC
    // 2217 link but single on the raw one, as well as zero, XON and XOFF. A layer that interprets
    // or drops one of them breaks the comparison.
    const Bytes all = AllByteValues();
    const std::string allText(all.begin(), all.end());
    for (int channel : {1, 2}) {
        TPtyPair& pty = channel == 1 ? rfcPty : rawPty;
        // The callback sends a probe byte and runs the event loop. The read below compares
        // exactly, so no probe may be left in the stream when the 256 values follow.
        ASSERT_TRUE(TSer2Net::DeviceOpen(pty.Master(), [&] {
            w.form->SendByte(channel, 'x');
            QCoreApplication::processEvents();
        }));
        for (std::uint8_t b : all)
            w.form->SendByte(channel, b);
        EXPECT_EQ(pty.ReadMaster(all.size()), all) << channel;
        ASSERT_TRUE(pty.WriteMaster(all));
        // Waiting for at least 256 bytes and then comparing the whole content also catches surplus
        // bytes that have already arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.Received(channel).Size() >= all.size(); }, 5000)) << channel;
        EXPECT_EQ(ByteText(w.Received(channel)), allText) << channel;
    }
    // A raw stream has no lines: CTS and DSR read off.
    EXPECT_EQ(w.Controls(2).CTSLED->LedCol(), clRed);
    EXPECT_EQ(w.Controls(2).DSRLED->LedCol(), clRed);
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.beeps, 0);
}

TEST_F(Ser2NetPorts, EveryRateAndStopSizeReadsBackOnThePseudoTerminalBehindTheServer)
{
    NetWindow w({server->Rfc2217Url()});
    w.Connect(1, 0);
    ASSERT_TRUE(w.Port(1).Connected()) << w.Port(1).LastOpenFailure().Call << " " << server->Log();
    const ChannelControls& c = w.Controls(1);
    // Finds the list position of a stop size. The size must be in the table, because an item
    // without a value also counts as different and the search has no other end.
    const auto stopItem = [](TStopBits stop) {
        int i = 0;
        while (StopBitsOfItem(i) != stop)
            ++i;
        return i;
    };
    NetWindow::Choose(c.StopBitCombo, stopItem(sbOneStopBit));   // every data size takes it
    // Stops before the "other..." item, which asks for a rate instead of holding one. The
    // pseudo-terminal is read without a wait, so each setting must have reached it by the time
    // Choose returns.
    for (int i = 0; i < kOtherBaudItem; ++i) {
        NetWindow::Choose(c.BaudCombo, i);
        EXPECT_EQ(RfcPtyLine().Speed, *BitRateOfItem(i)) << c.BaudCombo->itemText(i).toStdString();
        EXPECT_FALSE(w.Port(1).RateOff()) << c.BaudCombo->itemText(i).toStdString();
    }
    // Custom rates through "other...": both ends of the range and one between.
    for (unsigned rate : {kMinCustomBaudRate, 74880u, kMaxCustomBaudRate}) {
        // The replacement asker answers with the loop's rate at once, whatever it is passed, so
        // the "other..." item needs no input.
        c.BaudCombo->SetRateAsker([rate](unsigned) { return std::optional<unsigned>(rate); });
        NetWindow::Choose(c.BaudCombo, kOtherBaudItem);
        EXPECT_EQ(RfcPtyLine().Speed, rate);
        EXPECT_EQ(w.Port(1).Rate(), (TComPortN::TRateInForce{rate, rate}));
    }
    // A pseudo-terminal keeps 8 data bits without parity; the server answers
    // what was asked, so these pass through its answers only.
    for (int i = 0; DataBitsOfItem(i); ++i)
        NetWindow::Choose(c.DataBitsCombo, i);
    for (int i = 0; ParityOfItem(i); ++i)
        NetWindow::Choose(c.ParityCombo, i);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(w.errors.empty()) << w.errors.front().toStdString();
    NetWindow::Choose(c.DataBitsCombo, 3);   // 8 data bits
    for (int i = 0; StopBitsOfItem(i); ++i) {
        const TStopBits stop = *StopBitsOfItem(i);
        // Left out here because it gets no answer from the server; it is tried on its own below.
        if (stop == sbOne5StopBits)
            continue;
        NetWindow::Choose(c.StopBitCombo, i);
        // CSTOPB is a single flag: set for two stop bits, clear for one.
        EXPECT_EQ((RfcPtyLine().CFlag & CSTOPB) != 0, stop == sbTwoStopBits) << i;
    }
    EXPECT_TRUE(w.errors.empty()) << w.errors.front().toStdString();
    // ser2net leaves 1.5 stop bits unanswered: the setting fails as a
    // refused one, at the answer's deadline, and the port stays open.
    NetWindow::Choose(c.StopBitCombo, stopItem(sbOneStopBit));
    // PC UARTs pair 1.5 stop bits with 5 data bits, so the data size is changed first and the stop
    // size is the only setting left to fail.
    NetWindow::Choose(c.DataBitsCombo, 0);   // 5 data bits
    NetWindow::Choose(c.StopBitCombo, stopItem(sbOne5StopBits));
    ASSERT_EQ(w.errors.size(), 1u) << w.errors.back().toStdString();
    // The timeout's errno fills the code: 110 on x86 Linux.
    EXPECT_EQ(w.errors[0], QStringLiteral("SetCommState function failed (win error code: %1)").arg(ETIMEDOUT));
    EXPECT_TRUE(w.Port(1).Connected());
    // The channel's panel says what happened, and the box shows what the port kept.
    EXPECT_EQ(w.window->StatusText(0), QStringLiteral("COM1: the server refused 1.5 stop bits; the port keeps 1"));
    EXPECT_EQ(c.StopBitCombo->currentIndex(), stopItem(sbOneStopBit));
    EXPECT_EQ(w.Port(1).StopBits(), sbOneStopBit);
    // The port goes on: the next setting is answered.
    NetWindow::Choose(c.DataBitsCombo, 3);
    // The count staying at 1 shows that the change back to 8 data bits raised no new error.
    EXPECT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(RfcPtyLine().CFlag & CSIZE, static_cast<tcflag_t>(CS8));
}

// Tries three ways to fail in turn: a port that refuses connections, a running server whose device
// is missing, and an entry without a port number. Each must cost exactly one beep and leave the
// same channel ready for the next try.
TEST_F(Ser2NetPorts, ARefusedOrFailedServerOnlyBeepsAndTheButtonSpringsBack)
{
    // Not a closed pseudo-terminal: its number may be given to another test's.
    QTemporaryDir dir;
    const std::string missing = dir.filePath(QStringLiteral("no-such-tty")).toStdString();
    // ser2net starts even though the device does not exist; the failure shows only when a client
    // connects.
    TSer2Net broken(missing, missing);
    ASSERT_TRUE(broken.Ok()) << broken.Error();
    const TRefusedPort closed;
    ASSERT_GT(closed.Port(), 0);
    const std::string refused = "rfc2217://127.0.0.1:" + std::to_string(closed.Port());
    NetWindow w({refused, broken.Rfc2217Url(), "rfc2217://bad-entry"});
    for (int index : {0, 1, 2}) {
        const int beeps = w.beeps;
        w.Connect(1, index);
        EXPECT_FALSE(w.Port(1).Connected()) << index;
        EXPECT_FALSE(w.Controls(1).ComPortBtn->isChecked()) << index;
        EXPECT_EQ(w.window->StatusText(1), QStringLiteral("disconnected")) << index;
        EXPECT_EQ(w.beeps, beeps + 1) << index;
    }
    // The record is that of the last attempt, index 2, which fails on the address itself.
    EXPECT_STREQ(w.Port(1).LastOpenFailure().Call, "port address");
    EXPECT_TRUE(w.errors.empty());
}

TEST_F(Ser2NetPorts, AServerKilledDuringAFloodDisconnectsTheChannelOnce)
{
    NetWindow w({server->Rfc2217Url(), server->RawUrl()});
    w.Connect(1, 0);
    w.Connect(2, 1);
    ASSERT_TRUE(w.Port(1).Connected() && w.Port(2).Connected()) << server->Log();
    // Shared by the test thread and both writers, hence atomic.
    std::atomic<bool> stop{false};
    const auto flood = [&stop](TPtyPair& pty) {
        // All bytes are 0xFF, so on the RFC 2217 link each chunk of 4096 doubles to 8192 bytes and
        // the decoder handles escapes without pause.
        const Bytes chunk(4096, 0xFF);
        while (!stop && pty.WriteMaster(chunk, 100)) {
        }
    };
    // std::thread copies its arguments, so the pairs are passed by std::ref to bind to the
    // reference parameter.
    std::thread rfcWriter(flood, std::ref(rfcPty));
    std::thread rawWriter(flood, std::ref(rawPty));
    // Makes sure that data is flowing on both channels before the kill. It must not be a fatal
    // assertion: returning while the writer threads are still joinable would terminate the whole
    // test program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Received(1).Size() > 100000 && w.Received(2).Size() > 100000; },
                                10000))
        << w.Received(1).Size() << " " << w.Received(2).Size();
    ::testing::internal::CaptureStderr();
    server->Kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Port(1).Connected() && !w.Port(2).Connected(); }, 5000));
    const std::string written = ::testing::internal::GetCapturedStderr();
    stop = true;
    rfcWriter.join();
    rawWriter.join();
    // Disconnected does not yet mean that the event thread has ended, so its end is awaited
    // separately before the queue is emptied and the beeps are counted.
    for (int channel : {1, 2})
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Port(channel).Watching(); }, 5000))
            << "the event thread still runs on channel " << channel;
    // The threads have ended: what they queued is all there is.
    ASSERT_TRUE(RunPostedEvents());
    for (int channel : {1, 2})
        EXPECT_FALSE(w.Controls(channel).ComPortBtn->isChecked()) << channel;
    EXPECT_EQ(w.window->StatusText(1), QStringLiteral("disconnected"));
    EXPECT_EQ(w.beeps, 2) << "one per channel";
    EXPECT_TRUE(w.errors.empty());
    // Each channel's wide panel and one line on stderr say why, as for a
    // failed connect; a killed server closes or resets the connection.
    const std::string urls[] = {server->Rfc2217Url(), server->RawUrl()};
    for (int channel : {1, 2}) {
        // Channel 1 takes urls[0] and panel 0, channel 2 urls[1] and panel 2. The line on stderr
        // repeats the panel's text between "zandrel: lost " and the bracketed detail.
        const std::string start = "COM" + std::to_string(channel) + " (" + urls[channel - 1] + "): the server ";
        const std::string notice = w.window->StatusText(channel == 1 ? 0 : 2).toStdString();
        EXPECT_TRUE(notice == start + "closed the connection" || notice == start + "reset the connection")
            << notice;
        EXPECT_NE(written.find("zandrel: lost " + notice + " [connection: "), std::string::npos) << written;
    }
}

// Uses no ser2net, so it also runs where that is not installed. The server is declared before the
// window and so outlives it.
TEST(ScriptedRfc2217Port, ModemAndLineStateLightTheLeds)
{
    TScriptedRfc2217Server server;
    ASSERT_TRUE(server.Ok());
    NetWindow w({server.Url()});
    w.Connect(1, 0);
    ASSERT_TRUE(w.Port(1).Connected());
    const ChannelControls& c = w.Controls(1);
    EXPECT_EQ(c.CTSLED->LedCol(), clRed);
    EXPECT_EQ(c.DSRLED->LedCol(), clRed);
    server.NotifyModemState(ComPort::ModemCts | ComPort::ModemDsr | ComPort::ModemDeltaCts | ComPort::ModemDeltaDsr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.CTSLED->LedCol() == clLime && c.DSRLED->LedCol() == clLime; }, 5000));
    // Each notice carries the lines' present state beside flags for what changed. CTS is missing
    // while its delta flag is set, so it has dropped; DSR is still present and its LED must stay
    // lit.
    server.NotifyModemState(ComPort::ModemDsr | ComPort::ModemDeltaCts);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.CTSLED->LedCol() == clRed; }, 5000));
    EXPECT_EQ(c.DSRLED->LedCol(), clLime);
    EXPECT_FALSE(c.BrkLed->LedFlash());
    server.NotifyLineState(ComPort::LineBreak);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.BrkLed->LedFlash(); }, 5000));
    server.Drop(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Port(1).Connected(); }, 5000));
    // The drop accounts for the only beep: connecting and the line notices made none.
    EXPECT_EQ(w.beeps, 1);
}

}
