// Channel settings and connection: combo tables, connect and disconnect
// sequences, output lines, the window as the port module's sink, a lost
// device, and the Print buttons.
#include "tests/app/ChannelRig.h"
#include "tests/app/ChannelText.h"

#include "app/controls/LineSettingTables.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Colors.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/tty/TermiosDevice.h"
#include "app/print/ReceivedPrint.h"
#include "serial/PortTable.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfText.h"
#include "tests/support/PtyPair.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace {

// What the user sees of one channel's connection.
struct ChannelState {
    bool buttonDown;
    bool portComboEnabled;
    bool inputEnabled;
    bool conLit;
    TColor conColor;
    bool ctsLit;
    bool dsrLit;
    bool brkLit;
    std::string status;
    bool portOpen;
    friend bool operator==(const ChannelState&, const ChannelState&) = default;
};

// Lets a failed comparison print both states readably. The colour is written in hex, and the
// stream goes back to decimal after it.
std::ostream& operator<<(std::ostream& out, const ChannelState& s)
{
    return out << "{button " << s.buttonDown << ", portCombo " << s.portComboEnabled << ", input "
               << s.inputEnabled << ", con " << s.conLit << "/" << std::hex << s.conColor << std::dec << ", cts "
               << s.ctsLit << ", dsr " << s.dsrLit << ", brk " << s.brkLit << ", \"" << s.status << "\", open "
               << s.portOpen << "}";
}

ChannelState StateOf(ChannelRig& rig, int channel)
{
    const ChannelControls& c = rig.Controls(channel);
    // The values fill the struct by position, so their order must follow the fields. Most are
    // bool, and a swapped pair would still compile.
    return {c.ComPortBtn->isChecked(),
            c.PortCombo->isEnabled(),
            c.InputList->isEnabled(),
            c.LEDcon->Checked(),
            c.LEDcon->LedCol(),
            c.CTSLED->Checked(),
            c.DSRLED->Checked(),
            c.BrkLed->Checked(),
            rig.window->StatusText(channel == 1 ? 1 : 3).toStdString(),
            rig.Port(channel).Connected()};
}

// Differs from kDisconnected only in the colour of the CON LED, lime here and red there. That is
// how the tests tell a connect that never happened from a disconnect sequence that ran.
const ChannelState kAtCreation{false, true, false, false, clLime, false, false, false, "disconnected", false};
const ChannelState kConnected{true, false, true, true, clLime, true, true, false, "connected", true};
const ChannelState kDisconnected{false, true, false, false, clRed, false, false, false, "disconnected", false};

int Other(int channel) { return channel == 1 ? 2 : 1; }

// Replaces the whole file, so mappings the rig wrote are gone unless the new text repeats them. A
// failed open ends only this helper; the calling test goes on.
void WriteIni(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream(&file) << text;
}

// The parameter is the channel number. Each test gets a fresh rig and runs once for channel 1 and
// once for channel 2.
class ConnectionTest : public ::testing::TestWithParam<int> {
protected:
    int channel() const { return GetParam(); }
    // The channel's wide status panel.
    std::string Notice() { return rig.window->StatusText(channel() == 1 ? 0 : 2).toStdString(); }
    void ToggleConnect() { rig.Controls(channel()).ComPortBtn->click(); }
    ChannelRig rig;
};

INSTANTIATE_TEST_SUITE_P(BothChannels, ConnectionTest, ::testing::Values(1, 2));

TEST_P(ConnectionTest, ConnectAndDisconnectSetEveryControlAndLeaveTheOtherChannelAlone)
{
    // Taken before anything happens and compared again after the connect and after the disconnect,
    // so a handler that touches the wrong channel shows up.
    const ChannelState other = StateOf(rig, Other(channel()));
    rig.Connect(channel());
    EXPECT_EQ(StateOf(rig, channel()), kConnected);
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_TRUE(rig.Channel(channel()).Connected());
    EXPECT_EQ(StateOf(rig, Other(channel())), other);

    // Lit by hand so that the disconnect has something to put out; otherwise the dark break LED in
    // kDisconnected would prove nothing.
    rig.Controls(channel()).BrkLed->SetChecked(true);
    rig.Controls(channel()).ComPortBtn->click();
    EXPECT_EQ(StateOf(rig, channel()), kDisconnected);
    EXPECT_EQ(StateOf(rig, Other(channel())), other);
    EXPECT_FALSE(rig.Sim(channel()).IsOpen());
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_FALSE(rig.Channel(channel()).Connected());
}

// The rate box's item for a rate; -1 when none offers it.
int ItemOfRate(unsigned rate)
{
    // Ends at the first index for which the table has no rate.
    for (int i = 0; BitRateOfItem(i); ++i) {
        if (*BitRateOfItem(i) == rate)
            return i;
    }
    return -1;
}

// A rate the device does not make as asked is told in the channel's wide
// status panel, after the connect and after a change while connected; one
// it refuses fails like a refused setting: raised while connected (and
// shown once), failing the connect with the rates in its reason.
TEST_P(ConnectionTest, ARateTheDeviceDoesNotMakeIsToldInTheWidePanel)
{
    // Rounds to whole thousands up to 3 Mbit/s; keeps its rate for 256000.
    rig.Sim(channel()).SetRateMaker([](std::uint32_t asked, std::uint32_t running) -> std::uint32_t {
        // Answering with the rate already running is how this device declines 256000. Before any
        // rate is running it answers 9600, so this branch does not return 0.
        if (asked == 256000)
            return running == 0 ? 9600 : running;
        // The integer division drops the last three digits: 921600 becomes 921000. 3500000 has
        // none to drop and is cut to 3000000.
        return std::min<std::uint32_t>(asked / 1000 * 1000, 3000000);
    });
    ChannelRig::Choose(rig.Controls(channel()).BaudCombo, ItemOfRate(3500000));
    rig.Connect(channel());
    EXPECT_EQ(StateOf(rig, channel()), kConnected);
    EXPECT_EQ(Notice(), "COM1: asked 3500000 Bd, the adapter runs 3000000 Bd");

    // 600 off in 921600 is under 0.1 percent and counts as made. The notice about the previous
    // rate has to disappear as well.
    ChannelRig::Choose(rig.Controls(channel()).BaudCombo, ItemOfRate(921600));   // runs 921000
    EXPECT_EQ(Notice(), "");
    EXPECT_TRUE(rig.errors.empty());

    ChannelRig::Choose(rig.Controls(channel()).BaudCombo, ItemOfRate(256000));
    EXPECT_EQ(rig.errors.size(), 1u);
    // The notice names 921600, the setting the port kept, not the 921000 the device makes of it.
    EXPECT_EQ(Notice(), "COM1: the device refused 256000 baud; the port keeps 921600");
    EXPECT_EQ(rig.Controls(channel()).BaudCombo->currentIndex(), ItemOfRate(921600));
    EXPECT_EQ(StateOf(rig, channel()), kConnected);

    ToggleConnect();
    EXPECT_EQ(Notice(), "");
    // Chosen while the port is closed, so nothing is refused yet; the failure comes with the next
    // connect.
    ChannelRig::Choose(rig.Controls(channel()).BaudCombo, ItemOfRate(256000));
    ToggleConnect();
    EXPECT_EQ(StateOf(rig, channel()), kDisconnected);
    // The only beep of the whole test: the refusal while connected went to the error box instead.
    EXPECT_EQ(rig.beeps, 1);
    // The 921000 shows that the simulated device still has its last rate after the close; with no
    // rate running it would have answered 9600.
    EXPECT_EQ(Notice(), "COM1 (/sim/com1): the device refused the rate; asked 256000 Bd, the adapter runs 921000 Bd");
}

// Low latency from the port table: asked at the connect; a driver that
// refuses it gets one sentence in the wide status panel, and the channel is
// connected all the same.
TEST_P(ConnectionTest, LowLatencyFromThePortTableAndARefusalIsToldOnly)
{
    const QString ini = rig.window->IniEditor().IniFilePath();
    // Written after the rig was built, so the test also needs the port table to be read at the
    // connect and not only at the start.
    WriteIni(ini, "[Ports]\nCOM1=/sim/com1\nCOM1LowLatency=True\n");
    rig.Connect(channel());
    EXPECT_EQ(StateOf(rig, channel()), kConnected);
    EXPECT_TRUE(rig.Sim(channel()).LowLatency());
    EXPECT_EQ(Notice(), "");
    ToggleConnect();

    // ENOTTY is the error a driver gives for a request it does not know. It must lead to the
    // sentence about a missing mode, not to an error number.
    rig.Sim(channel()).SetLowLatencyError(ENOTTY);
    ToggleConnect();
    EXPECT_EQ(StateOf(rig, channel()), kConnected);
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_EQ(Notice(), "COM1: the driver has no low-latency mode");
    ToggleConnect();
    // The notice belongs to the connection and goes with it.
    EXPECT_EQ(Notice(), "");
}

// RS-485 from the port table, beside the mapping: set at every connect; a
// driver without the mode, or settings that cannot be read, fail the
// connect with the reason in the wide status panel.
TEST_P(ConnectionTest, Rs485FromThePortTableAndARefusalFailsTheConnect)
{
    const QString ini = rig.window->IniEditor().IniFilePath();
    WriteIni(ini, QStringLiteral("[Ports]\nCOM1=/sim/com1\nCOM1RS485=on,rts-on-send=low,rts-after-send=high,"
                                 "delay-before=1,delay-after=2,rx-during-tx=on\n"));
    rig.Connect(channel());
    EXPECT_EQ(StateOf(rig, channel()), kConnected);
    // In order: enabled, RTS low while sending, RTS high afterwards, 1 ms before, 2 ms after,
    // receiving during transmission. The two levels and the two delays differ, so a swapped pair
    // would be noticed.
    EXPECT_EQ(rig.Sim(channel()).Rs485(), (TRs485Settings{true, false, true, 1, 2, true}));
    ToggleConnect();

    rig.Sim(channel()).SetRs485Error(ENOTTY);
    ToggleConnect();
    EXPECT_EQ(StateOf(rig, channel()), kDisconnected);
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(Notice(), "COM1 (/sim/com1): the driver has no RS-485 mode");

    // "soon" is no number, which makes the whole key unreadable. The device's RS-485 error from
    // above is still set, yet the reason expected below is the unreadable text, so reading the
    // settings must fail before the device is asked.
    WriteIni(ini, "[Ports]\nCOM1=/sim/com1\nCOM1RS485=on,delay-before=soon\n");
    ToggleConnect();
    EXPECT_EQ(StateOf(rig, channel()), kDisconnected);
    EXPECT_EQ(Notice(), "COM1 (/sim/com1): its RS-485 settings in [Ports] cannot be read");
}

// One way for a connect to fail: arrange prepares the rig before the click, and after is the state
// expected once the click has been handled.
struct FailedConnect {
    const char* name;
    std::function<void(ChannelRig&, int channel)> arrange;
    ChannelState after;
};

std::ostream& operator<<(std::ostream& out, const FailedConnect& c) { return out << c.name; }

class FailedConnectTest : public ::testing::TestWithParam<FailedConnect> {};

// Without a selected port the button stays down although nothing was opened. In the other two
// cases a port is selected, and the button springs back so that everything looks as at creation.
const FailedConnect kFailedConnects[] = {
    {"NoPortSelected", [](ChannelRig& rig, int ch) { ChannelRig::Choose(rig.Controls(ch).PortCombo, -1); },
     {true, true, false, false, clLime, false, false, false, "disconnected", false}},
    {"PortHeldElsewhere",
     [](ChannelRig& rig, int ch) {
         // A port has to be picked first; without one the connect would fail for that reason and
         // never meet EBUSY.
         ChannelRig::Choose(rig.Controls(ch).PortCombo, 0);
         rig.Sim(ch).SetOpenError(EBUSY);
     },
     kAtCreation},
    {"SettingsRefusedAtOpen",
     [](ChannelRig& rig, int ch) {
         ChannelRig::Choose(rig.Controls(ch).PortCombo, 0);
         // Here it is the settings that fail and not the open, so the expected state also requires
         // that the port does not stay open.
         rig.Sim(ch).SetApplyError(EINVAL);
     },
     kAtCreation},
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FailedConnectTest, ::testing::ValuesIn(kFailedConnects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FailedConnectTest, BeepsOnceAndChangesNothingButTheButton)
{
    for (int channel : {1, 2}) {
        // A new rig for each channel, so the beep count starts at 0 and the other channel can be
        // compared with its state at creation.
        ChannelRig rig;
        // A successful connect empties the displays. This line must survive, which shows that a
        // failed one does not get that far.
        rig.Controls(channel).OutPutList->Lines().Add("kept");
        GetParam().arrange(rig, channel);
        rig.Controls(channel).ComPortBtn->click();
        EXPECT_EQ(StateOf(rig, channel), GetParam().after) << "channel " << channel;
        EXPECT_EQ(rig.beeps, 1);
        EXPECT_EQ(Text(rig.Controls(channel).OutPutList->Lines()), "kept");
        EXPECT_EQ(StateOf(rig, Other(channel)), kAtCreation);
    }
}

TEST(NoPortSelected, TheNextClickRunsTheDisconnectSequence)
{
    ChannelRig rig;
    rig.Controls(1).ComPortBtn->click();
    // The latched button without an open port is the starting point here; if it had sprung back,
    // the next click would be another connect attempt.
    ASSERT_TRUE(rig.Controls(1).ComPortBtn->isChecked());
    rig.Controls(1).ComPortBtn->click();
    // The red CON LED of this state proves that the disconnect sequence ran, although no port had
    // been open.
    EXPECT_EQ(StateOf(rig, 1), kDisconnected);
    // The beep comes from the first click; the disconnect adds none.
    EXPECT_EQ(rig.beeps, 1);
}

// The wanted state of the two buttons, and so the levels the lines must take.
struct OutputLines {
    bool rts;
    bool dtr;
};

std::ostream& operator<<(std::ostream& out, const OutputLines& l)
{
    return out << "RTS " << l.rts << " DTR " << l.dtr;
}

class OutputLineTest : public ::testing::TestWithParam<OutputLines> {};

// All four combinations, so neither line can pass by merely following the other.
INSTANTIATE_TEST_SUITE_P(Buttons, OutputLineTest,
                         ::testing::Values(OutputLines{true, false}, OutputLines{false, true},
                                           OutputLines{true, true}, OutputLines{false, false}));

TEST_P(OutputLineTest, LatchedBeforeConnectTheyAreDrivenRightAfterTheOpenRtsFirst)
{
    ChannelRig rig;
    const ChannelControls& c = rig.Controls(2);
    if (GetParam().rts)
        c.RTSbtn->click();
    if (GetParam().dtr)
        c.DTRbtn->click();
    EXPECT_TRUE(rig.lineLog[1].empty()) << "a closed port takes no line change";

    rig.Connect(2);
    // The port holds both lines low from its open on; the buttons come after.
    const std::vector<TOutputChange> expected = {{TOutputLine::Rts, GetParam().rts}, {TOutputLine::Dtr, GetParam().dtr}};
    // The open logs changes of its own first, so only the last two entries are compared. Fewer
    // than two would make end() - 2 below invalid, hence the assertion that stops the test.
    ASSERT_GE(rig.lineLog[1].size(), 2u);
    EXPECT_EQ(std::vector<TOutputChange>(rig.lineLog[1].end() - 2, rig.lineLog[1].end()), expected);
    EXPECT_EQ(rig.Sim(2).Output(TOutputLine::Rts), GetParam().rts);
    EXPECT_EQ(rig.Sim(2).Output(TOutputLine::Dtr), GetParam().dtr);

    // While connected a click drives its line at once.
    c.DTRbtn->click();
    // The button toggles, so the line must now show the opposite of the state latched before the
    // connect.
    EXPECT_EQ(rig.lineLog[1].back(), (TOutputChange{TOutputLine::Dtr, !GetParam().dtr}));
    EXPECT_EQ(rig.Sim(2).Output(TOutputLine::Dtr), !GetParam().dtr);
    EXPECT_TRUE(rig.lineLog[0].empty());
}

// However a channel ends, a device that watches DTR or RTS sees the terminal
// go: both lines are low afterwards, whatever state they were in.
TEST_P(OutputLineTest, BothLinesDropWhenTheChannelEnds)
{
    // A way for the connection to end. Each is run on its own rig, and all must leave the same
    // result.
    struct Ending {
        const char* Name;
        std::function<void(ChannelRig&)> End;
    };
    const Ending endings[] = {
        {"disconnect", [](ChannelRig& rig) { rig.Controls(2).ComPortBtn->click(); }},
        {"lost device",
         [](ChannelRig& rig) {
             rig.Sim(2).HangUp();
             // The loss of the device reaches the window through the event loop, so it is waited
             // for, up to 5 seconds. The other two endings are checked as soon as their call
             // returns.
             EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.Channel(2).Connected(); }, 5000));
         }},
        {"window closed", [](ChannelRig& rig) { rig.window->close(); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.Name);
        ChannelRig rig;
        rig.ShowAndPaint();
        const ChannelControls& c = rig.Controls(2);
        rig.Connect(2);
        ASSERT_TRUE(rig.Channel(2).Connected());
        // A click toggles, so a button is pressed only when its state is not yet the wanted one.
        if (c.RTSbtn->isChecked() != GetParam().rts)
            c.RTSbtn->click();
        if (c.DTRbtn->isChecked() != GetParam().dtr)
            c.DTRbtn->click();
        // Proves that the lines really had the wanted levels. Without this, a line that was never
        // raised would pass the check for low at the end.
        ASSERT_EQ(rig.Sim(2).Output(TOutputLine::Rts), GetParam().rts);
        ASSERT_EQ(rig.Sim(2).Output(TOutputLine::Dtr), GetParam().dtr);
        ending.End(rig);
        EXPECT_FALSE(rig.Port(2).Connected());
        // Read from the device itself after the port has closed, since that is the level the other
        // side of the cable sees.
        EXPECT_FALSE(rig.Sim(2).Output(TOutputLine::Rts));
        EXPECT_FALSE(rig.Sim(2).Output(TOutputLine::Dtr));
    }
}

TEST(ConnectDisplays, ConnectingEmptiesBothDisplaysButKeepsTheBuffers)
{
    ChannelRig rig;
    ChannelData& data = rig.Channel(1).Data();
    // One call feeds the receive side, while the sent bytes below take two, RenderTxByte and
    // RecordTx. The port is still closed, so none of them comes from a device.
    for (std::uint8_t b : {'a', 'b'})
        data.AppendReceived(b);
    for (std::uint8_t b : {'c', 'd'}) {
        data.RenderTxByte(b);
        data.RecordTx(b);
    }
    rig.Connect(1);
    EXPECT_EQ(Text(rig.Controls(1).OutPutList->Lines()), "");
    EXPECT_EQ(Text(rig.Controls(1).InputList->Lines()), "");
    EXPECT_EQ(Bytes(data.Received()), "ab");
    EXPECT_EQ(Bytes(data.Transmitted()), "cd");

    // Switching to HEX fills the displays from the buffers again: 'a' and 'b' return as 61 62, 'c'
    // and 'd' as 63 64. The connect has therefore emptied only what was shown.
    rig.Controls(1).HEXcheck->click();
    EXPECT_NE(Text(rig.Controls(1).OutPutList->Lines()).find("61 62"), std::string::npos);
    EXPECT_NE(Text(rig.Controls(1).InputList->Lines()).find("63 64"), std::string::npos);
}

// ------------------------------------------------------------ combo tables

struct ComboCase {
    const char* combo;
    int index;
    int expected; // ordinal the port holds afterwards
};

std::ostream& operator<<(std::ostream& out, const ComboCase& c) { return out << c.combo << " " << c.index; }

// A name that is none of the first three means the stop bits, here and in Setting, so both
// functions agree on the table's "StopBit".
QComboBox* ComboOf(const ChannelControls& c, const std::string& name)
{
    if (name == "Baud")
        return c.BaudCombo;
    if (name == "Parity")
        return c.ParityCombo;
    if (name == "DataBits")
        return c.DataBitsCombo;
    return c.StopBitCombo;
}

// The settings are different enumerations; returning them as int lets one table and one test cover
// all four.
int Setting(TComPortN& port, const std::string& name)
{
    if (name == "Baud")
        return port.BaudRate();
    if (name == "Parity")
        return port.ParityBits();
    if (name == "DataBits")
        return port.DataBits();
    return port.StopBits();
}

class ComboTableTest : public ::testing::TestWithParam<ComboCase> {};

// Design-time values: br9600, prNone, dbEight, sbTwoStopBits.
const ComboCase kComboCases[] = {
    {"Baud", 0, br110},      {"Baud", 6, br9600},     {"Baud", 9, br38400},     {"Baud", 10, br56000},
    {"Baud", 11, br57600},   {"Baud", 12, br115200},  {"Baud", 13, br256000},   {"Baud", -1, br9600},
    {"Parity", 1, prOdd},    {"Parity", 3, prMark},   {"Parity", 4, prSpace},   {"Parity", -1, prNone},
    {"DataBits", 0, dbFive}, {"DataBits", 2, dbSeven}, {"DataBits", -1, dbEight},
    {"StopBit", 0, sbOneStopBit}, {"StopBit", 1, sbOne5StopBits}, {"StopBit", -1, sbTwoStopBits},
};

// The cases with index -1 expect the design-time value: clearing a selection must leave the port's
// setting alone.
INSTANTIATE_TEST_SUITE_P(Items, ComboTableTest, ::testing::ValuesIn(kComboCases));

TEST_P(ComboTableTest, TheUsersChoicePassesTheTableValueToThatChannelOnly)
{
    const ComboCase& c = GetParam();
    for (int channel : {1, 2}) {
        // A new rig for each channel puts the port back to its design-time values before the
        // choice.
        ChannelRig rig;
        // Read before the choice and compared after it, which catches a handler that sets the
        // wrong port.
        const int otherBefore = Setting(rig.Port(Other(channel)), c.combo);
        ChannelRig::Choose(ComboOf(rig.Controls(channel), c.combo), c.index);
        EXPECT_EQ(Setting(rig.Port(channel), c.combo), c.expected) << "channel " << channel;
        EXPECT_EQ(Setting(rig.Port(Other(channel)), c.combo), otherBefore);
    }
}

TEST(ComboTable, SelectingAnItemFromCodeRunsNoHandler)
{
    ChannelRig rig;
    // setCurrentIndex does not emit activated, the signal the handlers are bound to. Filling the
    // boxes from a program therefore leaves the port's rate and name untouched.
    rig.Controls(1).BaudCombo->setCurrentIndex(0);
    rig.Controls(1).PortCombo->setCurrentIndex(3);
    EXPECT_EQ(rig.Port(1).BaudRate(), br9600);
    EXPECT_EQ(rig.ports->PortName(1), "");
}

struct RateCase {
    int index;
    std::uint32_t speed;
};

class OpenPortRateTest : public ::testing::TestWithParam<RateCase> {};

INSTANTIATE_TEST_SUITE_P(Rates, OpenPortRateTest,
                         ::testing::Values(RateCase{10, 56000}, RateCase{13, 256000}, RateCase{12, 115200},
                                           RateCase{0, 110}));

TEST_P(OpenPortRateTest, ABaudChoiceWhileConnectedReachesTheDeviceAtOnce)
{
    ChannelRig rig;
    rig.Connect(1);
    ASSERT_EQ(StateOf(rig, 1), kConnected);
    ChannelRig::Choose(rig.Controls(1).BaudCombo, GetParam().index);
    // Speed is the rate in bits per second as the device got it, not the ordinal the port object
    // holds.
    EXPECT_EQ(rig.Sim(1).Applied().Speed, GetParam().speed);
}

TEST(OpenPortSettings, ParityDataAndStopBitChoicesWhileConnectedReachTheDevice)
{
    ChannelRig rig;
    rig.Connect(2);
    // Each index must differ from the setting in force, or nothing would change at the device:
    // data bits item 2 is seven instead of eight, stop bits item 0 is one instead of two.
    const std::pair<QComboBox*, int> choices[] = {
        {rig.Controls(2).ParityCombo, 2}, {rig.Controls(2).DataBitsCombo, 2}, {rig.Controls(2).StopBitCombo, 0}};
    for (const auto& [combo, index] : choices) {
        // Taken anew for each choice, so every setting has to cause a change of its own.
        const TRawLine before = rig.Sim(2).Applied();
        ChannelRig::Choose(combo, index);
        EXPECT_NE(rig.Sim(2).Applied(), before) << combo->objectName().toStdString();
    }
    // The handshake choice changes nothing on the port.
    const TRawLine before = rig.Sim(2).Applied();
    ChannelRig::Choose(rig.Controls(2).HskCombo, 1);
    EXPECT_EQ(rig.Sim(2).Applied(), before);
}

// The message box stays as it was; the channel's notice also names the
// setting and what the port kept, and the combo boxes show what it kept.
TEST(OpenPortSettings, ARefusedSettingIsShownOnceAndTheComboShowsWhatThePortKept)
{
    ChannelRig rig;
    rig.Connect(1);
    rig.Sim(1).SetApplyError(EINVAL);
    // The handler itself lets the error out; where the user's choice runs
    // it, the error is shown once.
    rig.Controls(1).BaudCombo->setCurrentIndex(12);
    ::testing::internal::CaptureStderr();
    // Called directly instead of through the box's signal, so the error arrives here and the error
    // box must stay empty.
    EXPECT_THROW(rig.Channel(1).BaudComboChange(), EComPort);
    // The same sentence the panel shows also goes to standard error, with the program's name
    // before it and exactly once.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zandrel: COM1: the device refused 115200 baud; the port keeps 9600\n");
    ASSERT_TRUE(rig.errors.empty());
    ChannelRig::Choose(rig.Controls(1).BaudCombo, 11);
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_EQ(rig.errors[0], QStringLiteral("SetCommState function failed (win error code: %1)").arg(EINVAL));
    // The user picked item 11, 57600; the box has to fall back to the rate in force, so that it
    // does not show one the port never took.
    EXPECT_EQ(rig.Controls(1).BaudCombo->currentText(), QStringLiteral("9600Bd"));
    EXPECT_EQ(rig.Port(1).BaudRate(), br9600);
    EXPECT_EQ(rig.window->StatusText(0),
              QStringLiteral("COM1: the device refused 57600 baud; the port keeps 9600"));
    EXPECT_EQ(rig.window->StatusText(2), QString()) << "the other channel's panel";
    EXPECT_EQ(StateOf(rig, 1), kConnected);

    // The program goes on: the next accepted setting reaches the device.
    rig.Sim(1).SetApplyError(0);
    ChannelRig::Choose(rig.Controls(1).BaudCombo, 10);
    EXPECT_EQ(rig.Sim(1).Applied().Speed, 56000u);
    // Still the one error from before: the accepted setting adds none.
    EXPECT_EQ(rig.errors.size(), 1u);
}

// A failure that is none of the port's own errors (the event thread could not
// start, memory ran out) is handled like the port's own: a connect fails with a
// beep and the button springs back, switching RTS or DTR swallows it. Nothing
// reaches the error box or Qt's frames (here: the test's click() call).
struct ButtonFault {
    const char* name;
    // RTS and DTR reach the device only while the port is open, so their cases connect first. The
    // Connect case only picks a port, because the click itself is the attempt that fails.
    bool connectFirst;
    // A pointer to member lets the table name a button before any rig exists; the test applies it
    // to the controls of the channel in hand.
    LatchButton* ChannelControls::*button;
    // Also the expected position of the connect button, which must agree with the port in all
    // three cases.
    bool connectedAfter;
    int beeps;
};

std::ostream& operator<<(std::ostream& out, const ButtonFault& c) { return out << c.name; }

class ButtonFaultTest : public ::testing::TestWithParam<ButtonFault> {};

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonFaultTest,
                         ::testing::Values(ButtonFault{"Connect", false, &ChannelControls::ComPortBtn, false, 1},
                                           ButtonFault{"Rts", true, &ChannelControls::RTSbtn, true, 0},
                                           ButtonFault{"Dtr", true, &ChannelControls::DTRbtn, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ButtonFaultTest, AFailureBeyondThePortsErrorsIsHandledLikeThePortsOwn)
{
    const ButtonFault& c = GetParam();
    for (int channel : {1, 2}) {
        ChannelRig rig;
        if (c.connectFirst) {
            rig.Connect(channel);
            ASSERT_TRUE(rig.Port(channel).Connected());
        } else {
            ChannelRig::Choose(rig.Controls(channel).PortCombo, 0);
        }
        // Only beeps from the faulty click count, so the setup before it is subtracted.
        const int beepsBefore = rig.beeps;
        // Set after the connect, which would otherwise fail itself. The exception is a plain
        // runtime_error and no EComPort, so a handler that catches only the port's own type would
        // let it through.
        rig.Device(channel).SetFault([] { throw std::runtime_error("device fault"); });
        EXPECT_NO_THROW((rig.Controls(channel).*c.button)->click()) << "channel " << channel;
        EXPECT_TRUE(rig.errors.empty()) << "channel " << channel;
        EXPECT_EQ(rig.beeps - beepsBefore, c.beeps) << "channel " << channel;
        EXPECT_EQ(rig.Port(channel).Connected(), c.connectedAfter) << "channel " << channel;
        EXPECT_EQ(rig.Controls(channel).ComPortBtn->isChecked(), c.connectedAfter) << "channel " << channel;
        // Taken away before the rig is destroyed, so closing the port there meets a working
        // device.
        rig.Device(channel).SetFault({});
    }
}

TEST(PortCombo, ThePickedItemTextIsThePortNameUsedAtTheNextConnect)
{
    ChannelRig rig;
    WriteIni(rig.window->IniEditor().IniFilePath(), QStringLiteral("[Ports]\nCOM4=/sim/four\nCOM2=/sim/two\n"));
    // Item 1 is COM2 although the file lists COM4 first: the position in the box follows the port
    // number, not the order of the keys.
    rig.Connect(1, 1);
    EXPECT_EQ(rig.ports->PortName(1), "COM2");
    EXPECT_EQ(rig.Sim(1).OpenedPath(), "/sim/two");
    EXPECT_FALSE(rig.Controls(1).PortCombo->isEnabled());

    rig.Controls(1).ComPortBtn->click();
    // Picked while disconnected: the name changes at once, but the device keeps the old path until
    // the next connect.
    ChannelRig::Choose(rig.Controls(1).PortCombo, 3);
    EXPECT_EQ(rig.ports->PortName(1), "COM4");
    EXPECT_EQ(rig.Sim(1).OpenedPath(), "/sim/two") << "picking a port opens nothing";
    rig.Controls(1).ComPortBtn->click();
    EXPECT_EQ(rig.Sim(1).OpenedPath(), "/sim/four");
}

// ------------------------------------------------------------ the sink

TEST(Sink, ReceivedBytesBreaksAndInputLinesReachTheirChannel)
{
    ChannelRig rig;
    rig.Connect(2);
    // NUL, XON (17) and XOFF (19) are bytes a terminal driver may treat specially; here they must
    // arrive as ordinary data.
    rig.Sim(2).Receive({0, 17, 19, 'z'});
    rig.Sim(2).ReceiveBreak();
    rig.Sim(2).SetInputs({true, false});
    const ChannelControls& c = rig.Controls(2);
    // The device's events arrive through the event loop, so the test waits for the fourth byte
    // before it compares the contents.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.Channel(2).Data().Received().Size() == 4; }, 5000));
    // The length is given because the text begins with a NUL, at which a plain C string would end.
    EXPECT_EQ(Bytes(rig.Channel(2).Data().Received()), std::string("\0\x11\x13z", 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.CTSLED->LedCol() == clLime && c.BrkLed->LedFlash(); }, 5000));
    // No wait of its own: both inputs were set in one call, and the wait above has seen CTS.
    EXPECT_EQ(c.DSRLED->LedCol(), clRed);
    EXPECT_TRUE(rig.Channel(1).Data().Received().Empty());
    EXPECT_FALSE(rig.Controls(1).BrkLed->LedFlash());
}

TEST(Sink, AVanishedDeviceDisconnectsTheChannelWithABeep)
{
    ChannelRig rig;
    rig.Connect(1);
    rig.Connect(2);
    rig.Sim(1).HangUp();
    // The button is the sign that the loss has been handled; the states are compared only after
    // that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.Controls(1).ComPortBtn->isChecked(); }, 5000));
    EXPECT_EQ(StateOf(rig, 1), kDisconnected);
    // One beep in total, with the other channel still connected.
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(StateOf(rig, 2), kConnected);
    EXPECT_FALSE(rig.Channel(1).Connected());
    EXPECT_TRUE(rig.Channel(2).Connected());
}

// A real terminal device on a pseudo-terminal whose peer goes away.
TEST(Sink, APseudoTerminalWhosePeerClosesEndsDisconnectedAndQuiet)
{
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    int beeps = 0;
    // The hook is shared by the whole program and refers to a local counter here, so the previous
    // one is put back at the end of the test.
    const auto previousBeep = SetBeepHook([&] { ++beeps; });
    QTemporaryDir dir;
    auto window = std::make_unique<TTermMain>();
    const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
    window->IniEditor().SetFileName(ini);
    WriteIni(ini, QStringLiteral("[Ports]\nCOM1=") + QString::fromStdString(pty.SlavePath()) + QStringLiteral("\n"));
    // Checks the setup: if the port table did not lead to the pseudo-terminal, the connect below
    // would fail for an unrelated reason.
    ASSERT_EQ(IniPortLookup(ini.toStdString())("COM1"), pty.SlavePath());
    // Built without devices, unlike the rig's, so the form uses its own real ones.
    auto ports = std::make_unique<TSerForm>();
    window->AttachPorts(*ports);
    const ChannelControls& c = window->Channel(1).Controls();
    ChannelRig::Choose(c.PortCombo, 0);
    c.ComPortBtn->click();
    ASSERT_TRUE(ports->ComPort1.Connected());

    pty.CloseObserver();
    pty.CloseMaster();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.ComPortBtn->isChecked(); }, 5000));
    EXPECT_FALSE(ports->ComPort1.Connected());
    // The port must also have stopped watching for events, not merely be closed.
    EXPECT_FALSE(ports->ComPort1.Watching());
    EXPECT_FALSE(c.InputList->isEnabled());
    EXPECT_EQ(window->StatusText(1), QStringLiteral("disconnected"));
    // The thread has ended: what it queued is all there is.
    ASSERT_TRUE(RunPostedEvents());
    // Counted after the queue has been emptied, so a second report of the same loss would be
    // included.
    EXPECT_EQ(beeps, 1);
    // The ports go first, while the window they report to still exists, as in the rig's
    // destructor.
    ports.reset();
    window.reset();
    SetBeepHook(previousBeep);
}

// ------------------------------------------------------------ printing

// Bytes arriving in a channel's receive display (ASCII, one line).
void Receive(ChannelRig& rig, int channel, std::string_view text)
{
    // Goes straight into the channel's data without a port, so the print tests need no connection.
    rig.window->Channel(channel).Data().AppendReceived(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Runs the event loop until the window's print job has ended.
bool WaitForPrint(TTermMain& window)
{
    // False when the job still runs after 20 seconds. Waiting this way keeps the event loop going,
    // so the job's progress can be handled meanwhile.
    return QTest::qWaitFor([&] { return !window.Print().Running(); }, 20000);
}

TEST(PrintButtons, EachButtonPrintsItsOwnChannelsDisplay)
{
    ASSERT_TRUE(PdfToolsAvailable()) << kPdfToolsMissing;
    ChannelRig rig;
    Receive(rig, 1, "channel one");
    Receive(rig, 2, "channel two");
    int asked = 0;
    // Stands in for the dialog: returning true means the user pressed Print, and the counter shows
    // how often the user would have been asked.
    rig.window->SetPrintDialogStep([&] {
        ++asked;
        return true;
    });
    for (int channel : {2, 1}) {
        // A file of its own for each channel, so the second print cannot hide a wrong first one.
        const QString file = rig.dir.filePath(QStringLiteral("print%1.pdf").arg(channel));
        rig.window->Printer().setOutputFormat(QPrinter::PdfFormat);
        rig.window->Printer().setOutputFileName(file);
        rig.Controls(channel).PrnBtn->click();
        ASSERT_TRUE(WaitForPrint(*rig.window));
        const auto pages = PdfPageLines(file);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0], std::vector<std::string>{channel == 1 ? "channel one" : "channel two"});
        // Placed at the printer's resolution: 9-point Courier metrics, 5.4
        // points a character, not rounded to screen pixels.
        const std::vector<PdfWord> words = PdfWords(file);
        ASSERT_FALSE(words.empty());
        // The first word is "channel", seven characters of 5.4 points, so it must be 37.8 points
        // wide to within 0.02.
        EXPECT_NEAR(words[0].xMax - words[0].xMin, 7 * 5.4, 0.02) << words[0].text;
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rig.window->PrintDialog->objectName(), QStringLiteral("PrintDialog"));
    EXPECT_EQ(rig.window->PrintDialog->parent(), static_cast<QObject*>(rig.window.get()));
}

// A long job in the background: its progress in the channel's notice panel,
// Print of the other channel beeps and leaves it alone, Print of its own
// channel stops it, and the stopped job leaves no file.
TEST(PrintButtons, PrintAgainStopsTheJobAndTheOtherChannelWaitsForIt)
{
    ChannelRig rig;
    int beeps = 0;
    // Replaces the rig's own hook, so the beeps are counted here and not in rig.beeps.
    const auto previousBeep = SetBeepHook([&] { ++beeps; });
    int asked = 0;
    rig.window->SetPrintDialogStep([&] {
        ++asked;
        return true;
    });
    const QString file = rig.dir.filePath(QStringLiteral("long.pdf"));
    rig.window->Printer().setOutputFormat(QPrinter::PdfFormat);
    rig.window->Printer().setOutputFileName(file);
    // Some 200,000 HEX lines: seconds of printing.
    rig.window->Channel(1).SelectMode(1);
    // 4 << 20 is 4,194,304 bytes, enough to keep the job busy through all the steps below.
    Receive(rig, 1, std::string(4 << 20, 'A'));
    Receive(rig, 2, "other");
    rig.Controls(1).PrnBtn->click();
    ASSERT_TRUE(rig.window->Print().Running());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString notice = rig.window->StatusText(0);
            // Waits for more than 0 percent, so the job is well under way when it is stopped. The
            // blank before the 0 matters: without it "10 %" would match as well.
            return notice.startsWith(QStringLiteral("printing channel 1: ")) && !notice.contains(QStringLiteral(" 0 %"));
        },
        20000))
        << rig.window->StatusText(0).toStdString();
    rig.Controls(2).PrnBtn->click();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(asked, 1) << "no dialog while the printer is busy";
    // The refused print has not taken over the job, which still belongs to channel 1.
    EXPECT_EQ(rig.window->Print().Channel(), 1);
    // The button that started the job now stops it, and the unchanged count below shows that no
    // dialog came up.
    rig.Controls(1).PrnBtn->click();
    ASSERT_TRUE(WaitForPrint(*rig.window));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rig.window->StatusText(0), QString()) << "the notice is cleared";
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(rig.errors.empty());
    SetBeepHook(previousBeep);
}

TEST(PrintButtons, AnEmptyDisplayShowsNoDialogAndACancelPrintsNothing)
{
    ChannelRig rig;
    int asked = 0;
    rig.window->SetPrintDialogStep([&] {
        ++asked;
        // Returning false is the user's Cancel.
        return false;
    });
    const QString file = rig.dir.filePath(QStringLiteral("none.pdf"));
    rig.window->Printer().setOutputFormat(QPrinter::PdfFormat);
    rig.window->Printer().setOutputFileName(file);
    rig.Controls(1).PrnBtn->click();
    // With nothing to print the user is not even asked. One byte, as below, is enough to change
    // that.
    EXPECT_EQ(asked, 0);
    Receive(rig, 1, "x");
    rig.Controls(1).PrnBtn->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(file));
}

// The window's own dialog, answered as a user would: typing a PDF file into its
// file field and pressing Print, or pressing Cancel.
TEST(PrintButtons, TheWindowsPrintDialogIsShownAndItsAnswerTaken)
{
    ASSERT_TRUE(PdfToolsAvailable()) << kPdfToolsMissing;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "print" : "cancel");
        ChannelRig rig;
        Receive(rig, 1, "to the dialog's file");
        const QString file = rig.dir.filePath(QStringLiteral("dialog.pdf"));
        QWidget* shown = nullptr;
        // Set up before the click because the dialog runs its own event loop inside click(). The
        // timer fires in that loop, when the dialog is already the active modal widget.
        QTimer::singleShot(0, rig.window.get(), [&] {
            shown = QApplication::activeModalWidget();
            auto* buttons = shown ? shown->findChild<QDialogButtonBox*>() : nullptr;
            auto* fileField = shown ? shown->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
            if (!buttons || !fileField) {
                ADD_FAILURE() << "no print dialog with a file field and buttons";
                // A dialog left open would keep its event loop running, and the click below would
                // not return.
                if (shown)
                    shown->close();
                return;
            }
            fileField->setText(file);
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        rig.Controls(1).PrnBtn->click();
        // After a cancel no job is running, so this returns at once.
        ASSERT_TRUE(WaitForPrint(*rig.window));
        // Also proves that the timer found a dialog at all, since shown starts as null.
        EXPECT_EQ(shown, static_cast<QWidget*>(rig.window->PrintDialog));
        EXPECT_TRUE(rig.errors.empty()) << (rig.errors.empty() ? std::string() : rig.errors[0].toStdString());
        if (accept) {
            EXPECT_EQ(PdfPageLines(file), (std::vector<std::vector<std::string>>{{"to the dialog's file"}}));
        } else {
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// The dialog offers every page of the display's print; the pages chosen
// there print, and a choice past the last page prints nothing and says so
// in the channel's panel.
TEST(PrintButtons, ThePagesChosenInTheDialogPrintAndNoneBeyondTheDisplay)
{
    ASSERT_TRUE(PdfToolsAvailable()) << kPdfToolsMissing;
    ChannelRig rig;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(100 + i) + "\r\n";
    Receive(rig, 1, text);
    const int lineCount = rig.window->Channel(1).Controls().OutPutList->Lines().Count();
    const QString file = rig.dir.filePath(QStringLiteral("chosen.pdf"));
    QPrinter& printer = rig.window->Printer();
    const QString all = rig.dir.filePath(QStringLiteral("all.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(all);
    rig.window->SetPrintDialogStep([] { return true; });
    // The whole display is printed first. Its pages are the reference for the selection below, and
    // their number appears in the last message.
    rig.Controls(1).PrnBtn->click();
    ASSERT_TRUE(WaitForPrint(*rig.window));
    const auto allPages = PdfPageLines(all);
    // With three pages or more, page 2 is neither the first nor the last, so printing the wrong
    // one would show.
    ASSERT_GE(allPages.size(), 3u);

    QString range;
    int offered = 0;
    // range is captured by reference, so the test changes the user's choice by assigning it before
    // the next click.
    rig.window->SetPrintDialogStep([&] {
        // Read inside the step because this is the moment the user would see the limit.
        offered = rig.window->PrintDialog->maxPage();
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(range));
        return true;
    });
    range = QStringLiteral("2");
    rig.Controls(1).PrnBtn->click();
    ASSERT_TRUE(WaitForPrint(*rig.window));
    // The offered limit is the number of lines, an upper bound of one line to a page, and not the
    // real page count.
    EXPECT_EQ(offered, lineCount) << "any page the display's lines can fill";
    EXPECT_EQ(PdfPageLines(file), (std::vector<std::vector<std::string>>{allPages[1]}));
    EXPECT_EQ(rig.window->StatusText(0), QString());
    // The range must be back at all pages after the job, or the next print would silently be cut
    // to page 2.
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);

    // Removed so that the file's absence below proves that the second print wrote nothing.
    QFile::remove(file);
    // Lies past the end only while the 200 lines fill fewer than seven pages.
    range = QStringLiteral("7-9");
    rig.Controls(1).PrnBtn->click();
    ASSERT_TRUE(WaitForPrint(*rig.window));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(rig.window->StatusText(0).toStdString(), "channel 1: pages 7-9 not printed; the display fills "
                                                           + std::to_string(allPages.size()) + " pages");
    EXPECT_TRUE(rig.errors.empty());
}

TEST(PrintButtons, AnOutputErrorOfTheJobIsShownOnceAndNothingElseChanges)
{
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "disk full" : "no such folder");
        ChannelRig rig;
        Receive(rig, 2, "line");
        rig.window->SetPrintDialogStep([] { return true; });
        rig.window->Printer().setOutputFormat(QPrinter::PdfFormat);
        rig.window->Printer().setOutputFileName(
            rig.dir.filePath(diskFull ? QStringLiteral("out.pdf") : QStringLiteral("no/such/folder/out.pdf")));
        {
            // The optional creates the limit in one of the two cases only. It ends with this
            // block, so it covers the whole job but not the checks after it.
            std::optional<FileSizeLimit> full;
            if (diskFull)
                full.emplace(2048);
            rig.Controls(2).PrnBtn->click();
            ASSERT_TRUE(WaitForPrint(*rig.window));
        }
        // Stops here on failure, because the next check reads the first entry.
        ASSERT_EQ(rig.errors.size(), 1u);
        EXPECT_TRUE(rig.errors[0].contains(QStringLiteral("out.pdf"))) << rig.errors[0].toStdString();
        EXPECT_EQ(Text(rig.Controls(2).OutPutList->Lines()), "line");
    }
}

} // namespace
