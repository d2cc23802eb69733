/*
 * Checks that session settings survive the trip between the INI file, the controls and the ports,
 * and what happens when the file is missing, damaged, too large or cannot be written. Most window
 * tests follow one path: write the file, let the first paint apply it, inspect controls and ports,
 * then save or close and read the file back. Tables of cases cover list handling, bad indices,
 * modes, failing files, encodings and command line names. The commit counter and the profile
 * commit hook are shared by the whole process, so a test that installs the hook also removes it.
 */
#include "app/SessionStore.h"

#include "app/ChannelPanel.h"
#include "app/CommandLine.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "app/ZandrelWindows.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/serial/tty/Termios2.h"
#include "tests/support/SimulatedDevice.h"
#include "serial/FSerPort.h"
#include "serial/PortTable.h"
#include "tests/app/SessionFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include "platform/ini/ProfileFile.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Raised by CountCommit while it is installed as the profile commit hook; a test sets it to 0
// before installing the hook.
int commits = 0;

// The eighteen keys of a session never saved, as the file holds them.
const KeyValues kDefaultSection = {
    {"Port1", "0"},    {"Port2", "0"},    {"Baud1", "6"},   {"Baud2", "6"},   {"Parity1", "0"}, {"Parity2", "0"},
    {"Data1", "3"},    {"Data2", "3"},    {"Stop1", "2"},   {"Stop2", "2"},   {"HSK1", "0"},    {"HSK2", "0"},
    {"RTS1", "False"}, {"RTS2", "False"}, {"DTR1", "False"}, {"DTR2", "False"}, {"Mode1", "0"},  {"Mode2", "0"},
};

// The text options of both channels, as a save writes them by default.
const KeyValues kDefaultTextOptions = {
    {"Charset1", "Latin-1"}, {"Escapes1", "show"}, {"Charset2", "Latin-1"}, {"Escapes2", "show"}};

// Every key away from its default, both channels different.
const KeyValues kBusySection = {
    {"Port1", "2"},   {"Port2", "7"},    {"Baud1", "12"},  {"Baud2", "0"},   {"Parity1", "2"}, {"Parity2", "4"},
    {"Data1", "0"},   {"Data2", "2"},    {"Stop1", "0"},   {"Stop2", "1"},   {"HSK1", "1"},    {"HSK2", "2"},
    {"RTS1", "True"}, {"RTS2", "False"}, {"DTR1", "False"}, {"DTR2", "True"}, {"Mode1", "1"},  {"Mode2", "2"},
};

// Copies the text out of the display, so the result stays usable after the display has been
// changed or emptied.
std::vector<std::string> LinesOf(const LineDisplay* display)
{
    std::vector<std::string> lines;
    for (int i = 0; i < display->Lines().Count(); ++i)
        lines.emplace_back(display->Lines().Line(i));
    return lines;
}

// Channels are numbered 1 and 2 here, while the simulated devices in sim_ are indexed 0 and 1.
class SessionStoreTest : public SessionWindowTest {
protected:
    // Connects a channel the way the user does, with the connect button.
    void Connect(int channel)
    {
        // The port is checked as well as the button, so a latched button over a port that did not
        // open is not taken for a connection. A failed ASSERT leaves only this helper; the calling
        // test goes on.
        QTest::mouseClick(Controls(channel).ComPortBtn, Qt::LeftButton);
        ASSERT_TRUE(Controls(channel).ComPortBtn->isChecked());
        ASSERT_TRUE((channel == 1 ? form_->ComPort1 : form_->ComPort2).Connected());
    }

    // Bytes in both displays and both buffers of a channel.
    void FillDisplays(int channel)
    {
        ChannelData& data = window_->Channel(channel).Data();
        for (std::uint8_t b : {'r', 'x', '\r'})
            window_->AppendReceived(channel, b);
        data.RecordTx('t');
        data.RenderTxByte('t');
        // These two checks give the later tests their meaning: a count of 0 after an apply then
        // shows that the displays were emptied, not that they never held anything.
        ASSERT_FALSE(LinesOf(Controls(channel).OutPutList).empty());
        ASSERT_FALSE(LinesOf(Controls(channel).InputList).empty());
    }

    // Compares both ends of the path, the texts shown in the controls and the values in the port
    // form. The texts belong to the indices in kDefaultSection: Baud 6 is 9600Bd, Data 3 is 8 Bits
    // and Stop 2 is 2 Bits.
    void ExpectDefaults(int channel)
    {
        SCOPED_TRACE(channel);
        const ChannelControls& c = Controls(channel);
        EXPECT_EQ(c.PortCombo->currentText(), QStringLiteral("COM1"));
        EXPECT_EQ(c.BaudCombo->currentText(), QStringLiteral("9600Bd"));
        EXPECT_EQ(c.ParityCombo->currentText(), QStringLiteral("none"));
        EXPECT_EQ(c.DataBitsCombo->currentText(), QStringLiteral("8 Bits"));
        EXPECT_EQ(c.StopBitCombo->currentText(), QStringLiteral("2 Bits"));
        EXPECT_EQ(c.HskCombo->currentText(), QStringLiteral("none"));
        EXPECT_FALSE(c.RTSbtn->isChecked());
        EXPECT_FALSE(c.DTRbtn->isChecked());
        EXPECT_TRUE(c.ASCIIcheck->isChecked());
        EXPECT_EQ(window_->Channel(channel).Data().Mode(), 0);
        // The change handlers passed the choices on to the port.
        const TComPortN& port = channel == 1 ? form_->ComPort1 : form_->ComPort2;
        EXPECT_EQ(form_->PortName(channel), "COM1");
        EXPECT_EQ(port.BaudRate(), br9600);
        EXPECT_EQ(port.ParityBits(), prNone);
        EXPECT_EQ(port.DataBits(), dbEight);
        EXPECT_EQ(port.StopBits(), sbTwoStopBits);
    }

};

// ---------------------------------------------------------------- first start and closing

TEST_F(SessionStoreTest, FirstStartWithoutFileAppliesTheDefaults)
{
    ASSERT_FALSE(QFileInfo::exists(ini_.Path()));
    ShowAndPaint();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    ExpectDefaults(1);
    ExpectDefaults(2);
    EXPECT_TRUE(window_->ShowHints());
    EXPECT_TRUE(window_->showHintsItem->isChecked());
    // Applying reads only.
    EXPECT_FALSE(QFileInfo::exists(ini_.Path()));
}

TEST_F(SessionStoreTest, ClosingCreatesTheFileWithListOptionsAndEighteenKeysInOrder)
{
    ShowAndPaint();
    ASSERT_TRUE(window_->close());
    // The Options section also holds each channel's text options.
    std::string expected = "[Sessions]\nnoname= \n[Options]\nHints=True\nCharset1=Latin-1\nEscapes1=show\n"
                           "Charset2=Latin-1\nEscapes2=show\n[noname]\n";
    // Built in the order of kDefaultSection, so the comparison below fixes the order of sections
    // and keys as well as their values. Text() has turned CRLF into LF, so the kind of line end is
    // not checked.
    for (const auto& [key, value] : kDefaultSection)
        expected += key + "=" + value + "\n";
    EXPECT_EQ(ini_.Text(), expected);
}

TEST_F(SessionStoreTest, ClosingClosesBothPortsFirstAndChangesNoControl)
{
    ShowAndPaint();
    Connect(1);
    Connect(2);
    ASSERT_TRUE(window_->close());
    EXPECT_FALSE(sim_[0]->IsOpen());
    EXPECT_FALSE(sim_[1]->IsOpen());
    // The buttons stay latched and the port combos disabled although the ports are closed: closing
    // the window shuts the ports without taking the controls back to their disconnected state.
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        EXPECT_TRUE(Controls(channel).ComPortBtn->isChecked());
        EXPECT_TRUE(Controls(channel).LEDcon->Checked());
        EXPECT_FALSE(Controls(channel).PortCombo->isEnabled());
        EXPECT_TRUE(Controls(channel).InputList->isEnabled());
    }
    EXPECT_EQ(window_->StatusText(1), QStringLiteral("connected"));
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("noname")), kDefaultSection);
}

// ---------------------------------------------------------------- the list of sessions

struct ListCase {
    const char* title;
    // Names in the list before the save, in file order.
    QStringList before;
    // Name the window has as its session when it saves.
    const char* current;
    // The list expected once the window has saved twice.
    QStringList after;
};

// GoogleTest finds this overload through the argument's namespace and prints the title in its
// messages instead of the bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.title;
}

class SessionListTest : public SessionStoreTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SessionListTest, SavingListsTheCurrentSessionOnce)
{
    const ListCase& c = GetParam();
    for (const QString& name : c.before)
        reader_.WriteStr(QStringLiteral("Sessions"), name, QStringLiteral(" "));
    window_->SetSessionName(QString::fromLatin1(c.current));
    // Saved twice because the first save may have to add the name, while the second must find it
    // there and add nothing.
    window_->SaveSession();
    window_->SaveSession();
    EXPECT_EQ(ini_.Listed(), c.after);
    // The raw text is searched too, since a list entry has a single space as its value and the key
    // names alone would not show that.
    for (const QString& name : c.after)
        EXPECT_NE(ini_.Text().find(name.toStdString() + "= \n"), std::string::npos) << name.toStdString();
}

const ListCase kListCases[] = {
    {"an empty file gets the name", {}, "noname", {"noname"}},
    {"a new name goes to the end", {"lab", "bench"}, "field", {"lab", "bench", "field"}},
    {"a listed name keeps its place", {"lab", "bench", "field"}, "bench", {"lab", "bench", "field"}},
    {"a listed name in other letter case keeps the spelling in the file", {"Lab", "bench"}, "LAB", {"Lab", "bench"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionListTest, ::testing::ValuesIn(kListCases));

TEST_F(SessionStoreTest, SavingKeepsOtherSessionsAndThePortTable)
{
    ini_.WriteSection(QStringLiteral("Ports"), {{"COM1", "/dev/ttyUSB0"}});
    // The values of lab are away from the defaults, so a save of noname that strayed into this
    // section would change them visibly.
    ini_.WriteSection(QStringLiteral("lab"), kBusySection);
    reader_.WriteStr(QStringLiteral("Sessions"), QStringLiteral("lab"), QStringLiteral(" "));
    window_->SaveSession();
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("Ports")), (KeyValues{{"COM1", "/dev/ttyUSB0"}}));
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("lab")), kBusySection);
    EXPECT_EQ(ini_.Listed(), (QStringList{"lab", "noname"}));
}

// A hand-edited list can offer a reserved name, which "open Session" makes
// the current session; saving it must leave the list, the options and the
// port table as they were.
class ReservedNameTest : public SessionStoreTest, public ::testing::WithParamInterface<const char*> {};

// The reserved name is put into the list and made current, then saved. Its list entry stays, but
// the eighteen session keys must not land in a section that serves another purpose.
TEST_P(ReservedNameTest, SavingAListedReservedNameWritesNoSettingsIntoThatSection)
{
    const QString reserved = QString::fromLatin1(GetParam());
    ini_.WriteSection(QStringLiteral("Ports"), {{"COM1", "/dev/ttyUSB0"}});
    ini_.List({QStringLiteral("lab"), reserved});
    window_->SetSessionName(reserved);
    window_->SaveSession();
    EXPECT_EQ(ini_.Listed(), (QStringList{"lab", reserved}));
    // Options holds just the hint flag and the four text options that a save writes there, with no
    // session key such as Port1 among them.
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("Options")), (KeyValues{{"Hints", "True"},
                                                                    kDefaultTextOptions[0],
                                                                    kDefaultTextOptions[1],
                                                                    kDefaultTextOptions[2],
                                                                    kDefaultTextOptions[3]}));
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("Ports")), (KeyValues{{"COM1", "/dev/ttyUSB0"}}));
}

// "OPTIONS" and "ports" differ in letter case from the sections Options and Ports, so a reserved
// name has to be recognised whatever its case.
INSTANTIATE_TEST_SUITE_P(Cases, ReservedNameTest, ::testing::Values("Sessions", "OPTIONS", "ports", "Quick Send"));

// ---------------------------------------------------------------- applying

TEST_F(SessionStoreTest, AppliedSettingsReachControlsAndPortsAndSaveBackUnchanged)
{
    ini_.WriteSection(QStringLiteral("noname"), kBusySection);
    ShowAndPaint();

    const ChannelControls& one = Controls(1);
    const ChannelControls& two = Controls(2);
    // Port indices count from 0: the stored 2 shows as COM3 and the stored 7 as COM8.
    EXPECT_EQ(one.PortCombo->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(two.PortCombo->currentText(), QStringLiteral("COM8"));
    EXPECT_EQ(one.BaudCombo->currentText(), QStringLiteral("115200Bd"));
    EXPECT_EQ(two.BaudCombo->currentText(), QStringLiteral("110Bd"));
    EXPECT_EQ(one.HskCombo->currentText(), QStringLiteral("RTS/CTS"));
    EXPECT_EQ(two.HskCombo->currentText(), QStringLiteral("XON/XOFF"));
    EXPECT_TRUE(one.RTSbtn->isChecked());
    EXPECT_FALSE(one.DTRbtn->isChecked());
    EXPECT_FALSE(two.RTSbtn->isChecked());
    EXPECT_TRUE(two.DTRbtn->isChecked());
    EXPECT_TRUE(one.HEXcheck->isChecked());
    EXPECT_TRUE(two.BothCheck->isChecked());

    EXPECT_EQ(form_->PortName(1), "COM3");
    EXPECT_EQ(form_->PortName(2), "COM8");
    EXPECT_EQ(form_->ComPort1.BaudRate(), br115200);
    EXPECT_EQ(form_->ComPort2.BaudRate(), br110);
    // Parity 2 and 4 are even and space, data bits 0 and 2 are five and seven, and stop bits 0 and
    // 1 are one and one and a half. The two channels differ in each setting, so a mix-up between
    // them is noticed.
    EXPECT_EQ(form_->ComPort1.ParityBits(), prEven);
    EXPECT_EQ(form_->ComPort2.ParityBits(), prSpace);
    EXPECT_EQ(form_->ComPort1.DataBits(), dbFive);
    EXPECT_EQ(form_->ComPort2.DataBits(), dbSeven);
    EXPECT_EQ(form_->ComPort1.StopBits(), sbOneStopBit);
    EXPECT_EQ(form_->ComPort2.StopBits(), sbOne5StopBits);

    // Latching from code drove no line: both ports are still closed.
    EXPECT_FALSE(sim_[0]->IsOpen());
    EXPECT_FALSE(sim_[1]->IsOpen());
    // The latched lines take effect at the next connect.
    Connect(1);
    EXPECT_EQ(sim_[0]->OpenedPath(), "/dev/sim-COM3");
    // RTS1=True and DTR1=False from the section arrive at the device when it is opened.
    EXPECT_TRUE(sim_[0]->Output(TOutputLine::Rts));
    EXPECT_FALSE(sim_[0]->Output(TOutputLine::Dtr));

    // Erased first, so the section compared at the end was written by the close from the window's
    // state and is not what the test put there.
    reader_.EraseSection(QStringLiteral("noname"));
    ASSERT_TRUE(window_->close());
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("noname")), kBusySection);
}

TEST_F(SessionStoreTest, AListedSessionWithoutSectionLoadsEveryDefault)
{
    ini_.WriteSection(QStringLiteral("noname"), kBusySection);
    reader_.WriteStr(QStringLiteral("Sessions"), QStringLiteral("lab"), QStringLiteral(" "));
    ShowAndPaint();
    // Makes sure that the window has left the defaults. The apply of lab must then bring the
    // settings back to them, not leave the values of noname standing.
    ASSERT_TRUE(Controls(1).HEXcheck->isChecked());

    window_->SetSessionName(QStringLiteral("lab"));
    window_->ApplySession();
    ExpectDefaults(1);
    ExpectDefaults(2);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Norvik Dual Terminal [lab]"));
}

TEST_F(SessionStoreTest, ApplyingWhileConnectedDisconnectsAndEmptiesBothChannels)
{
    ShowAndPaint();
    // Only channel 1 is connected but both are filled, because the reset must also empty a channel
    // whose port was closed all along.
    Connect(1);
    for (int channel : {1, 2})
        FillDisplays(channel);

    window_->ApplySession();

    EXPECT_FALSE(sim_[0]->IsOpen());
    EXPECT_FALSE(form_->ComPort1.Connected());
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const ChannelControls& c = Controls(channel);
        EXPECT_FALSE(c.ComPortBtn->isChecked());
        EXPECT_FALSE(c.LEDcon->Checked());
        EXPECT_EQ(c.LEDcon->LedCol(), 255u);
        EXPECT_FALSE(c.CTSLED->Checked());
        EXPECT_FALSE(c.DSRLED->Checked());
        // The port can be chosen again and the input display is locked, the reverse of the
        // connected state.
        EXPECT_TRUE(c.PortCombo->isEnabled());
        EXPECT_FALSE(c.InputList->isEnabled());
        EXPECT_EQ(c.OutPutList->Lines().Count(), 0);
        EXPECT_EQ(c.InputList->Lines().Count(), 0);
        EXPECT_EQ(window_->Channel(channel).Data().Received().Size(), 0u);
        EXPECT_EQ(window_->Channel(channel).Data().Transmitted().Size(), 0u);
    }
    EXPECT_EQ(window_->StatusText(1), QStringLiteral("disconnected"));
    EXPECT_EQ(window_->StatusText(3), QStringLiteral("disconnected"));

    // The channel works again after the reset.
    Connect(1);
    EXPECT_EQ(window_->StatusText(1), QStringLiteral("connected"));
}

TEST_F(SessionStoreTest, ApplyingClosesAPortThatThePortTableMapsToAPseudoTerminal)
{
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ini_.WriteSection(QStringLiteral("Ports"), {{"COM1", pty.SlavePath()}});
    // The form on simulated devices is replaced by one that makes its own, with a lookup that
    // reads the Ports section of the same file, so COM1 leads to the pseudo-terminal. sim_
    // belonged to the old form, which is why the test asks ComPort1 from here on.
    form_.reset();
    form_ = std::make_unique<TSerForm>();
    form_->SetPortLookup(IniPortLookup(ini_.Path().toStdString()));
    ShowAndPaint();
    Connect(1);
    ASSERT_EQ(form_->ComPort1.DevicePath(), pty.SlavePath());
    FillDisplays(1);

    window_->ApplySession();
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_FALSE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 0);
    // The device is free again: a new connect takes it.
    Connect(1);
}

// Rates beyond the enumeration: a listed one (921600) and a custom one
// (74880) round-trip through save and apply; the custom rate is applied from
// the file without asking, and its key is written only for "other...".
TEST_F(SessionStoreTest, AListedAndACustomRateRoundTripThroughSaveAndApply)
{
    // Index 18 is 921600 in the list. Index 27 is "other...", which takes its rate from the
    // BaudRate key of the same channel, here 74880.
    ini_.WriteSection(QStringLiteral("noname"), {{"Baud1", "18"}, {"Baud2", "27"}, {"BaudRate2", "74880"}});
    int asked = 0;
    for (int channel : {1, 2}) {
        // The asker counts its calls and declines by returning nullopt. A count of 0 shows that
        // the stored rate was enough and the user was not asked.
        Controls(channel).BaudCombo->SetRateAsker([&](unsigned) -> std::optional<unsigned> {
            ++asked;
            return std::nullopt;
        });
    }
    ShowAndPaint();
    EXPECT_EQ(Controls(1).BaudCombo->ShownText(), QStringLiteral("921600Bd"));
    EXPECT_EQ(Controls(2).BaudCombo->ShownText(), QStringLiteral("74880Bd"));
    EXPECT_EQ(form_->ComPort1.BitRate(), 921600u);
    EXPECT_EQ(form_->ComPort2.BaudRate(), brCustom);
    EXPECT_EQ(form_->ComPort2.CustomBaudRate(), 74880u);
    EXPECT_EQ(asked, 0);

    window_->SaveSession();
    const QString section = QStringLiteral("noname");
    EXPECT_EQ(reader_.ReadStr(section, QStringLiteral("Baud1"), {}), QStringLiteral("18"));
    EXPECT_EQ(reader_.ReadStr(section, QStringLiteral("Baud2"), {}), QStringLiteral("27"));
    EXPECT_EQ(reader_.ReadStr(section, QStringLiteral("BaudRate2"), {}), QStringLiteral("74880"));
    // Channel 1 has a listed rate, so there is no BaudRate1 key; getting the fallback "none" back
    // is the proof.
    EXPECT_EQ(reader_.ReadStr(section, QStringLiteral("BaudRate1"), QStringLiteral("none")),
              QStringLiteral("none"));

    // Other choices, then the saved session again.
    form_->SetBaudRate(1, br110);
    form_->SetBaudRate(2, br110);
    window_->ApplySession();
    EXPECT_EQ(form_->ComPort1.BitRate(), 921600u);
    EXPECT_EQ(form_->ComPort2.BitRate(), 74880u);
    EXPECT_EQ(Controls(2).BaudCombo->ShownText(), QStringLiteral("74880Bd"));
    EXPECT_EQ(asked, 0);

    // A listed rate chosen in place of the custom one drops its key.
    Controls(2).BaudCombo->setCurrentIndex(6);
    window_->SaveSession();
    EXPECT_EQ(reader_.ReadStr(section, QStringLiteral("Baud2"), {}), QStringLiteral("6"));
    EXPECT_EQ(reader_.ReadStr(section, QStringLiteral("BaudRate2"), QStringLiteral("none")),
              QStringLiteral("none"));
}

// Files written before the wider rates: indices 0 to 13 give the settings
// they gave.
TEST_F(SessionStoreTest, OldRateIndicesGiveTheSameSettingsAsBefore)
{
    // The position in the array is the index a file stores: 6 must give 9600 and 13 must give
    // 256000. A rate inserted among these would change the meaning of files already saved.
    const TBaudRate before[] = {br110,   br300,   br600,   br1200,  br2400,  br4800,   br9600,
                                br14400, br19200, br38400, br56000, br57600, br115200, br256000};
    ShowAndPaint();
    for (int index = 0; index < static_cast<int>(std::size(before)); ++index) {
        SCOPED_TRACE(index);
        ini_.WriteSection(QStringLiteral("noname"), {{"Baud1", std::to_string(index)}});
        window_->ApplySession();
        EXPECT_EQ(form_->ComPort1.BaudRate(), before[index]);
        EXPECT_EQ(Controls(1).BaudCombo->currentIndex(), index);
    }
}

// The rates a session sets are those the line runs at: the far end of a
// pseudo-terminal reads 921600 on one channel and the custom 74880 on the
// other, after a save and an apply.
TEST_F(SessionStoreTest, TheFarEndOfAPseudoTerminalReadsTheSessionsRates)
{
    TPtyPair pty1;
    TPtyPair pty2;
    ASSERT_TRUE(pty1.Ok() && pty2.Ok());
    ini_.WriteSection(QStringLiteral("Ports"), {{"COM1", pty1.SlavePath()}, {"COM2", pty2.SlavePath()}});
    // Port2=1 selects COM2. With the default 0 both channels would ask for COM1 and so for the
    // same terminal.
    ini_.WriteSection(QStringLiteral("noname"),
                      {{"Port2", "1"}, {"Baud1", "18"}, {"Baud2", "27"}, {"BaudRate2", "74880"}});
    form_.reset();
    form_ = std::make_unique<TSerForm>();
    form_->SetPortLookup(IniPortLookup(ini_.Path().toStdString()));
    ShowAndPaint();
    // Saving and applying before the connect sends the rates once through the file as the program
    // itself writes it, not just as the test wrote it.
    window_->SaveSession();
    window_->ApplySession();
    Connect(1);
    Connect(2);
    // Reads the speed from the terminal through the pair's observer, so the result is what the
    // line is set to and not what the port form has stored.
    const auto farEndRate = [](const TPtyPair& pty) {
        TRawLine line;
        EXPECT_TRUE(GetRawLine(pty.Observer(), line).Ok());
        return line.Speed;
    };
    EXPECT_EQ(farEndRate(pty1), 921600u);
    EXPECT_EQ(farEndRate(pty2), 74880u);
}

struct OutOfRangeCase {
    const char* key;
    const char* stored;
    // Picks the affected combo out of a channel's controls; the table fills it with instances of
    // ComboAt.
    QComboBox* (*combo)(const ChannelControls&);
    const char* customRate = nullptr; // BaudRate1, where stored
};

void PrintTo(const OutOfRangeCase& c, std::ostream* out)
{
    *out << c.key << "=" << c.stored;
    if (c.customRate)
        *out << " BaudRate1=" << c.customRate;
}

// Turns a member of ChannelControls into an ordinary function. Each member gives a function of its
// own with the same signature, which lets the table hold them as plain function pointers.
template <auto Member>
QComboBox* ComboAt(const ChannelControls& controls)
{
    return controls.*Member;
}

class OutOfRangeTest : public SessionStoreTest, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRangeTest, LeavesTheComboEmptyThePortUnchangedAndSavesMinusOne)
{
    const OutOfRangeCase& c = GetParam();
    // The first apply moves the port away from its defaults, to 115200 baud and even parity for
    // example. A bad value that fell back to a default would then differ from the values noted
    // below.
    ini_.WriteSection(QStringLiteral("noname"), kBusySection);
    ShowAndPaint();
    const TComPortN& port = form_->ComPort1;
    const TBaudRate baud = port.BaudRate();
    const TParityBits parity = port.ParityBits();
    const TDataBits dataBits = port.DataBits();
    const TStopBits stopBits = port.StopBits();

    reader_.WriteStr(QStringLiteral("noname"), QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
    if (c.customRate)
        reader_.WriteStr(QStringLiteral("noname"), QStringLiteral("BaudRate1"), QString::fromLatin1(c.customRate));
    window_->ApplySession();
    QComboBox* combo = c.combo(Controls(1));
    // With Parity1=5, for example, the last index in the list is 4, so nothing is selected and the
    // port keeps the even parity of the first apply.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_EQ(port.BaudRate(), baud);
    EXPECT_EQ(port.ParityBits(), parity);
    EXPECT_EQ(port.DataBits(), dataBits);
    EXPECT_EQ(port.StopBits(), stopBits);

    window_->SaveSession();
    // The combo is saved with its own index, so a stored 1000 comes back as -1 and the bad number
    // does not live on in the file.
    EXPECT_EQ(reader_.ReadStr(QStringLiteral("noname"), QString::fromLatin1(c.key), QString()), QStringLiteral("-1"));
    // A refused custom rate is not kept either: the save removes the BaudRate1 key that was
    // written above.
    if (c.customRate) {
        EXPECT_EQ(reader_.ReadStr(QStringLiteral("noname"), QStringLiteral("BaudRate1"), QStringLiteral("none")),
                  QStringLiteral("none"));
    }
}

// Indices 14 to 27 were outside the list before its wider rates and
// "other..."; "other..." counts only with a custom rate the port takes.
const OutOfRangeCase kOutOfRange[] = {
    {"Baud1", "28", ComboAt<&ChannelControls::BaudCombo>},
    {"Baud1", "1000", ComboAt<&ChannelControls::BaudCombo>},
    {"Baud1", "-1", ComboAt<&ChannelControls::BaudCombo>},
    {"Baud1", "27", ComboAt<&ChannelControls::BaudCombo>},
    {"Baud1", "27", ComboAt<&ChannelControls::BaudCombo>, "0"},
    {"Baud1", "27", ComboAt<&ChannelControls::BaudCombo>, "49"},
    {"Baud1", "27", ComboAt<&ChannelControls::BaudCombo>, "12000001"},
    {"Baud1", "27", ComboAt<&ChannelControls::BaudCombo>, "fast"},
    {"Baud1", "27", ComboAt<&ChannelControls::BaudCombo>, "-74880"},
    {"Parity1", "5", ComboAt<&ChannelControls::ParityCombo>},
    {"Data1", "4", ComboAt<&ChannelControls::DataBitsCombo>},
    {"Stop1", "3", ComboAt<&ChannelControls::StopBitCombo>},
    {"HSK1", "3", ComboAt<&ChannelControls::HskCombo>},
    {"Port1", "8", ComboAt<&ChannelControls::PortCombo>},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutOfRangeTest, ::testing::ValuesIn(kOutOfRange));

TEST_F(SessionStoreTest, AnEmptyPortComboLeavesNoPortToConnect)
{
    ini_.WriteSection(QStringLiteral("noname"), {{"Port1", "-1"}});
    ShowAndPaint();
    // Clicked directly, not through Connect(), whose checks require the connection to succeed.
    QTest::mouseClick(Controls(1).ComPortBtn, Qt::LeftButton);
    EXPECT_FALSE(sim_[0]->IsOpen());
    EXPECT_EQ(window_->StatusText(1), QStringLiteral("disconnected"));
}

struct ModeCase {
    // The text of Mode2 in the file; it may be negative or hexadecimal.
    const char* stored;
    // The mode expected in the channel, which is also the number a later save writes.
    int mode;
    const char* button; // null: none selected
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << "Mode2=" << c.stored;
}

class StoredModeTest : public SessionStoreTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StoredModeTest, KeepsTheLowEightBitsAndSelectsItsButton)
{
    const ModeCase& c = GetParam();
    ini_.WriteSection(QStringLiteral("noname"), {{"Mode2", c.stored}});
    ShowAndPaint();
    ChannelPanel& channel = window_->Channel(2);
    EXPECT_EQ(channel.Data().Mode(), c.mode);
    // Object names carry the channel number, as in HEXcheck2, so they compare directly with the
    // table. Where the table has null, the three buttons must all be off.
    for (QRadioButton* button : {channel.Controls().ASCIIcheck, channel.Controls().HEXcheck, channel.Controls().BothCheck}) {
        const bool expected = c.button && button->objectName() == QString::fromLatin1(c.button);
        EXPECT_EQ(button->isChecked(), expected) << button->objectName().toStdString();
    }
    // No Mode1 is stored, so channel 1 keeps mode 0; the value for channel 2 must not reach it.
    EXPECT_EQ(window_->Channel(1).Data().Mode(), 0);

    window_->SaveSession();
    // The reduced number is saved, not the text that was read: 258 becomes 2 and -1 becomes 255.
    EXPECT_EQ(reader_.ReadInt(QStringLiteral("noname"), QStringLiteral("Mode2"), -100), c.mode);
}

// 258 is 256 + 2 and leaves 2, 256 leaves 0, and -1 has its low eight bits set and gives 255.
// "$101" is read as hexadecimal, 257, and leaves 1. Modes 3 and 255 are kept although no button
// stands for them.
const ModeCase kModes[] = {
    {"0", 0, "ASCIIcheck2"}, {"1", 1, "HEXcheck2"},   {"2", 2, "BothCheck2"}, {"258", 2, "BothCheck2"},
    {"256", 0, "ASCIIcheck2"}, {"3", 3, nullptr},    {"-1", 255, nullptr},   {"$101", 1, "HEXcheck2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredModeTest, ::testing::ValuesIn(kModes));

TEST_F(SessionStoreTest, AModeWithoutButtonDrawsAsHex)
{
    ini_.WriteSection(QStringLiteral("noname"), {{"Mode1", "7"}});
    ShowAndPaint();
    window_->AppendReceived(1, 'A');
    // Mode 7 fits into eight bits but has no button. The byte 'A' is 0x41 and is drawn as two hex
    // digits and a space.
    EXPECT_EQ(LinesOf(Controls(1).OutPutList), std::vector<std::string>{"41 "});
}

TEST_F(SessionStoreTest, ApplyingTheSameModeAgainLeavesTheDisplaysEmpty)
{
    // The radio button stays selected, so its handler does not run again; the
    // reset alone must leave nothing behind.
    ini_.WriteSection(QStringLiteral("noname"), {{"Mode1", "1"}});
    ShowAndPaint();
    FillDisplays(1);
    window_->ApplySession();
    EXPECT_TRUE(Controls(1).HEXcheck->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 0);
    EXPECT_EQ(Controls(1).InputList->Lines().Count(), 0);
}

// ---------------------------------------------------------------- hints option

TEST_F(SessionStoreTest, TheHintsOptionIsSavedAndApplied)
{
    ShowAndPaint();
    window_->SetShowHints(false);
    window_->SaveSession();
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("Options")), (KeyValues{{"Hints", "False"},
                                                                    kDefaultTextOptions[0],
                                                                    kDefaultTextOptions[1],
                                                                    kDefaultTextOptions[2],
                                                                    kDefaultTextOptions[3]}));

    // Turned on in the window without a save, so the false after the apply can only come from the
    // file.
    window_->SetShowHints(true);
    window_->ApplySession();
    EXPECT_FALSE(window_->ShowHints());
    EXPECT_FALSE(window_->showHintsItem->isChecked());

    // Lower-case "true" must be understood too, although a save writes "True".
    reader_.WriteStr(QStringLiteral("Options"), QStringLiteral("Hints"), QStringLiteral("true"));
    window_->ApplySession();
    EXPECT_TRUE(window_->ShowHints());
    EXPECT_TRUE(window_->showHintsItem->isChecked());
}

// Each channel's character set and ANSI escape choice are options: saved in
// Options, read at the first session applied (an unknown value reads as the
// default), and kept when another session is applied.
TEST_F(SessionStoreTest, TheTextOptionsAreSavedAndReadOnce)
{
    // "utf-8" is accepted although a save writes "UTF-8". "EBCDIC" is the unknown value and gives
    // Latin-1.
    ini_.WriteSection(
        QStringLiteral("Options"),
        {{"Charset1", "utf-8"}, {"Escapes1", "Hide"}, {"Charset2", "EBCDIC"}, {"Escapes2", "colours"}});
    ShowAndPaint();
    EXPECT_EQ(window_->Channel(1).Charset(), CharacterSet::Utf8);
    EXPECT_EQ(window_->Channel(1).Escapes(), AnsiEscapes::Hide);
    EXPECT_EQ(window_->Channel(2).Charset(), CharacterSet::Latin1);
    EXPECT_EQ(window_->Channel(2).Escapes(), AnsiEscapes::Colours);

    // Changed without saving, so the file still holds the old choices when the session is applied
    // again. Reading the text options a second time would undo both changes.
    window_->Channel(2).SetCharset(CharacterSet::Utf8);
    window_->Channel(1).SetEscapes(AnsiEscapes::Show);
    window_->ApplySession();
    EXPECT_EQ(window_->Channel(2).Charset(), CharacterSet::Utf8) << "not a session key";
    EXPECT_EQ(window_->Channel(1).Escapes(), AnsiEscapes::Show);
    window_->SaveSession();
    // Hints comes last here, unlike in a new file: the four text keys were already in the section
    // and keep their places, and the missing key is added at the end.
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("Options")), (KeyValues{{"Charset1", "UTF-8"},
                                                                    {"Escapes1", "show"},
                                                                    {"Charset2", "UTF-8"},
                                                                    {"Escapes2", "colours"},
                                                                    {"Hints", "True"}}));
}

// ---------------------------------------------------------------- damaged or unwritable files

TEST_F(SessionStoreTest, ValuesThatDoNotDecodeGiveTheDefaults)
{
    // Mixes several kinds of damage: stray bytes before the first section, a header without its
    // closing bracket, words where an index belongs, empty and blank values, a key without "=" and
    // a value without a key.
    ini_.WriteBytes("\x01\xff garbage\r\n[noname\r\nPort1=COM3\r\nBaud1=\r\nParity1=q2\r\nData1= \r\nStop1=two\r\n"
              "HSK1=none\r\nRTS1=maybe\r\nDTR1=\r\nMode1=hex\r\nPort9\r\n=5\r\n[Options]\r\nHints=1\r\n");
    ShowAndPaint();
    ExpectDefaults(1);
    ExpectDefaults(2);
    EXPECT_TRUE(window_->ShowHints());

    // Saving over the damage leaves every key readable with its value.
    ASSERT_TRUE(window_->close());
    // The fallback is empty, which equals none of the expected values, so a key that is missing
    // after the save fails here.
    for (const auto& [key, value] : kDefaultSection)
        EXPECT_EQ(reader_.ReadStr(QStringLiteral("noname"), QString::fromStdString(key), QString()).toStdString(), value)
            << key;
}

TEST_F(SessionStoreTest, ARandomFileLoadsWithoutHarm)
{
    // The fixed seed gives the same 4096 bytes on each run, so a failure can be repeated.
    std::mt19937 random(20261220);
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>(random() & 0xFF));
    ini_.WriteBytes(bytes);
    ShowAndPaint();
    ExpectDefaults(1);
    ExpectDefaults(2);
    window_->SaveSession();
    EXPECT_EQ(reader_.ReadInt(QStringLiteral("noname"), QStringLiteral("Baud2"), -100), 6);
}

struct FailingFileCase {
    const char* title;
    // Turns the file at path (in a folder of its own) into one that cannot be saved.
    std::function<QString(const QString& folder)> prepare;
    // Text that must appear in the message in addition to the path.
    const char* reason;
};

void PrintTo(const FailingFileCase& c, std::ostream* out)
{
    *out << c.title;
}

// Gives empty bytes when the path cannot be opened for reading, as with the missing folder. There
// the comparison before and after the save is one of empty with empty.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FailedSaveTest : public SessionStoreTest, public ::testing::WithParamInterface<FailingFileCase> {};

TEST_P(FailedSaveTest, ClosingShowsOneMessageWithFileAndReasonWhileTheWindowStaysOpen)
{
    const FailingFileCase& c = GetParam();
    // An empty name gives the temporary folder itself. prepare sets up the failing file in it and
    // returns the path to use.
    const QString path = c.prepare(ini_.FolderPath(QString()));
    const QByteArray before = FileBytes(path);
    // Set before the first paint, so the session is also read from the failing path, not only
    // saved to it.
    window_->IniEditor().SetFileName(path);
    ShowAndPaint();
    Connect(1);
    // close() must return true: the failed save is reported once, but it does not keep the window
    // from closing after the message has been answered.
    const SeenBoxes seen = DismissBoxesDuring([&] { EXPECT_TRUE(window_->close()); }, window_.get());
    EXPECT_EQ(seen.count, 1);
    EXPECT_TRUE(seen.windowVisible) << "the window stays until the message is answered";
    EXPECT_TRUE(seen.text.contains(path)) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains(QString::fromLatin1(c.reason))) << seen.text.toStdString();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(sim_[0]->IsOpen());
    // A save that fails leaves the old contents whole, neither cut short nor partly rewritten.
    EXPECT_EQ(FileBytes(path), before);
}

// The file begins with a real setting, so reading it in spite of its size would show. The padding
// alone is as long as the limit, and the two lines before it push the file 17 bytes over.
QString OversizedFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/Zandrel.ini");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("[noname]\nPort1=3\n" + QByteArray(static_cast<qsizetype>(kMaxProfileFileSize), ';'));
    return path;
}

// Saving the session would push the file past what can be read back.
QString NearlyFullFile(const QString& folder)
{
    // The file can still be read: 10 bytes of comment, the limit less 100, and a line end leave 89
    // bytes free. The eighteen keys of a session need more than that, so it is the save that
    // crosses the limit.
    const QString path = folder + QStringLiteral("/Zandrel.ini");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("; padding\n" + QByteArray(static_cast<qsizetype>(kMaxProfileFileSize) - 100, ';') + "\n");
    return path;
}

const FailingFileCase kFailingFiles[] = {
    {"missing folder", [](const QString& folder) { return folder + QStringLiteral("/missing/Zandrel.ini"); },
     "No such file or directory"},
    {"a folder in its place",
     [](const QString& folder) {
         QDir(folder).mkdir(QStringLiteral("Zandrel.ini"));
         return folder + QStringLiteral("/Zandrel.ini");
     },
     "not a regular file"},
    {"read-only file",
     [](const QString& folder) {
         const QString path = folder + QStringLiteral("/Zandrel.ini");
         QFile file(path);
         if (file.open(QIODevice::WriteOnly))
             file.write("[Sessions]\nlab= \n");
         // Write permission is taken away only after the content has been written, which leaves a
         // file that can be read but not saved to.
         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         return path;
     },
     "Permission denied"},
    {"file beyond the read limit", OversizedFile, "larger than 16 MiB"},
    {"save would cross the read limit", NearlyFullFile, "would grow beyond 16 MiB"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaveTest, ::testing::ValuesIn(kFailingFiles));

TEST_F(SessionStoreTest, AFailedNewSessionSaveShowsItsMessageToo)
{
    const QString path = ini_.FolderPath(QStringLiteral("missing/Zandrel.ini"));
    window_->IniEditor().SetFileName(path);
    ShowAndPaint();
    window_->SetSessionName(QStringLiteral("lab"));
    // The save is made without closing, so the message names the session and the window must still
    // be open afterwards.
    const SeenBoxes seen = DismissBoxesDuring([&] { window_->SaveSession(); }, window_.get());
    EXPECT_EQ(seen.count, 1);
    EXPECT_TRUE(seen.text.contains(QStringLiteral("\"lab\""))) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains(path)) << seen.text.toStdString();
    EXPECT_TRUE(window_->isVisible());
}

// Has the signature that SetProfileCommitHook takes; each call stands for one commit of the file.
bool CountCommit(const std::string&)
{
    ++commits;
    return true;
}

TEST_F(SessionStoreTest, EndingTheRunFromOutsideSavesLikeACloseWithoutAMessageBox)
{
    ShowAndPaint();
    Connect(1);
    // A choice that is not yet in the file, so finding 11 there afterwards shows that CommitData
    // saved.
    window_->Channel(2).Controls().BaudCombo->setCurrentIndex(11);
    // The desktop session's checkpoint saves and leaves the ports alone.
    window_->CommitData();
    // Element 3 is Baud2, because a new section is written in the order Port1, Port2, Baud1,
    // Baud2.
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("noname"))[3], (std::pair<std::string, std::string>{"Baud2", "11"}));
    EXPECT_TRUE(sim_[0]->IsOpen());
    // A failing save is not asked about: nobody may be there to answer.
    window_->IniEditor().SetFileName(ini_.FolderPath(QStringLiteral("missing/Zandrel.ini")));
    const SeenBoxes seen = DismissBoxesDuring([&] { window_->EndRun(); }, window_.get());
    EXPECT_EQ(seen.count, 0);
    // The port is closed even though the save before the end of the run could not be made.
    EXPECT_FALSE(sim_[0]->IsOpen());
    // The window's own close afterwards does not save again.
    window_->IniEditor().SetFileName(ini_.Path());
    // The path is good again at this point, so a second save would reach the hook. A count of 0
    // means that none was tried.
    commits = 0;
    SetProfileCommitHook(CountCommit);
    window_->close();
    SetProfileCommitHook(nullptr);
    EXPECT_EQ(commits, 0);
}

TEST_F(SessionStoreTest, EndingTheRunBeforeTheFirstPaintAppliesTheSessionBeforeSaving)
{
    ini_.WriteSection(QStringLiteral("lab"), kBusySection);
    window_->SetCommandLine({QStringLiteral("lab")});
    // There is no ShowAndPaint here, so the controls do not yet show the session. Saving them as
    // they are would replace the stored section of lab with defaults.
    window_->EndRun();
    EXPECT_EQ(ini_.Listed(), QStringList{"lab"});
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("lab")), kBusySection);
}


TEST_F(SessionStoreTest, ASaveOfThousandsOfSessionsWritesTheFileOnce)
{
    // Pads the number to four digits, session-0000 to session-2999, so the names have equal length
    // and the header of the first one can be searched for below.
    const auto name = [](int i) { return QStringLiteral("session-%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1(); };
    QByteArray text = "[Sessions]\n";
    for (int i = 0; i < 3000; ++i)
        text += name(i) + "= \n";
    for (int i = 0; i < 3000; ++i)
        text += "[" + name(i) + "]\nPort1=" + QByteArray::number(i % 8) + "\n";
    ini_.WriteBytes(text);
    // The last session of the list is used, the one most likely to be lost when the list is cut.
    // Its Port1 is 2999 % 8 = 7, which is COM8.
    window_->SetCommandLine({QStringLiteral("session-2999")});
    ShowAndPaint();
    EXPECT_EQ(Controls(1).PortCombo->currentIndex(), 2999 % 8);
    commits = 0;
    SetProfileCommitHook(CountCommit);
    window_->SaveSession();
    SetProfileCommitHook(nullptr);
    // The list, the options and the session's keys go out in one commit, not one for each value;
    // with a file of this size that would mean rewriting it again and again.
    EXPECT_EQ(commits, 1);
    // The list did not fit the list buffer: no name cut short joins it.
    const QByteArray saved = ini_.Bytes();
    // Each list line ends in "= ", so 3000 means that the current session was recognised as listed
    // and not added again.
    EXPECT_EQ(saved.count("= \n"), 3000);
    // The text before the first session header is the whole list, which must come back byte for
    // byte.
    EXPECT_TRUE(saved.startsWith(text.left(text.indexOf("[session-0000]"))));
}

TEST_F(SessionStoreTest, AFileThatIsAFolderIsNeitherReadNorWritten)
{
    ASSERT_TRUE(QDir().mkdir(ini_.Path()));
    ShowAndPaint();
    ExpectDefaults(1);
    // The one box reports the save that failed on closing; the folder is still there afterwards.
    EXPECT_EQ(DismissBoxesDuring([&] { EXPECT_TRUE(window_->close()); }, window_.get()).count, 1);
    EXPECT_TRUE(QFileInfo(ini_.Path()).isDir());
}

// ---------------------------------------------------------------- program start

TEST(SessionProgramStart, TheFirstPaintAppliesTheStoredSessionToThePortsOfTheProgram)
{
    // The program's windows in their order: the port module exists before
    // the first paint, so the combo handlers reach its ports.
    TSessionIni ini;
    ASSERT_TRUE(ini.Ok());
    ini.WriteSection(QStringLiteral("noname"), {{"Baud1", "12"}, {"Parity2", "1"}, {"Port2", "3"}});
    // ZandrelWindows makes the main window and the port form itself, so this test does without the
    // fixture and its simulated devices. The file and the command line must be set before the
    // event loop delivers the first paint, which applies the session.
    ZandrelWindows windows;
    windows.Main().SetCommandLine({});
    windows.Main().IniEditor().SetFileName(ini.Path());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows.Main()));
    // The paint arrives through the event loop, so the test polls for it for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!windows.Main().FirstPaint(), 5000);
    EXPECT_EQ(windows.Ports().ComPort1.BaudRate(), br115200);
    EXPECT_EQ(windows.Ports().ComPort2.ParityBits(), prOdd);
    EXPECT_EQ(windows.Ports().PortName(2), "COM4");
}

// ---------------------------------------------------------------- command line

TEST_F(SessionStoreTest, ARefusedCommandLineNameSavesAsNoname)
{
    window_->SetCommandLine({QStringLiteral("C:\\bench\\Sessions.ses")});
    ShowAndPaint();
    EXPECT_EQ(window_->SessionName(), QStringLiteral("noname"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    ASSERT_TRUE(window_->close());
    // The refused name leaves no trace in the list; the settings go under noname in its place.
    EXPECT_EQ(ini_.Listed(), QStringList{"noname"});
    EXPECT_EQ(ini_.SectionOf(QStringLiteral("noname")), kDefaultSection);
}

TEST_F(SessionStoreTest, ANameThatReducesToNothingSavesAsNoname)
{
    // The INI file holds no empty section or key, so the empty name would
    // save nothing of the session.
    for (const char* argument : {".ses", ".", "dir/"}) {
        SCOPED_TRACE(argument);
        // A window applies its session at its first paint and is closed at the end of the round,
        // so each argument gets a new window and new simulated ports.
        UseSimulatedPorts();
        window_ = std::make_unique<TTermMain>();
        window_->IniEditor().SetFileName(ini_.Path());
        window_->SetCommandLine({QString::fromLatin1(argument)});
        // The file is kept between rounds. From the second round on it already lists lab and
        // noname, and the expected list stays the same because neither may be added twice.
        ini_.List({QStringLiteral("lab")});
        ShowAndPaint();
        EXPECT_EQ(window_->SessionName(), QStringLiteral("noname"));
        ASSERT_TRUE(window_->close());
        EXPECT_EQ(ini_.Listed(), (QStringList{"lab", "noname"}));
        EXPECT_EQ(ini_.SectionOf(QStringLiteral("noname")), kDefaultSection);
    }
}

// ---------------------------------------------------------------- encodings

struct EncodingCase {
    const char* title;
    QByteArray name;    // the session's name as the file holds it
    QByteArray prefix;  // bytes before the first section
    // The same name as UTF-8 text, decoded for the command line; it must match the bytes in the
    // file whatever their encoding.
    const char* argument;
};

void PrintTo(const EncodingCase& c, std::ostream* out)
{
    *out << c.title;
}

class FileEncodingTest : public SessionStoreTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(FileEncodingTest, TheNamedSessionIsAppliedAndSavedBackInTheFilesEncoding)
{
    const EncodingCase& c = GetParam();
    // The name goes in as raw bytes, once in the list and once as the section header, so the test
    // decides the encoding and not the INI editor.
    ini_.WriteBytes(c.prefix + "[Sessions]\n" + c.name + "= \n[" + c.name + "]\nBaud1=12\nMode2=1\n");
    window_->SetCommandLine({QString::fromUtf8(c.argument)});
    ShowAndPaint();
    EXPECT_EQ(window_->SessionName(), QString::fromUtf8(c.argument));
    EXPECT_EQ(Controls(1).BaudCombo->currentIndex(), 12);
    EXPECT_EQ(window_->Channel(2).Data().Mode(), 1);
    ASSERT_TRUE(window_->close());
    const QByteArray saved = ini_.Bytes();
    // The bytes from the test must come first and unchanged, including a byte-order mark and the
    // two keys in their old places. Keys the section lacked follow after them, Port1 being the
    // first.
    EXPECT_TRUE(saved.startsWith(c.prefix + "[Sessions]\n" + c.name + "= \n[" + c.name + "]\nBaud1=12\nMode2=1\nPort1=0\n"))
        << saved.left(200).toStdString();
    EXPECT_EQ(saved.count("= \n"), 1) << "listed once";
    EXPECT_EQ(saved.count("Baud1="), 1) << "one section for the session";
}

// The letter ü is the single byte FC in the Latin-1 file and the pair C3 BC in the UTF-8 files.
// The literals are split after the escape because the f of "fung" would otherwise be read as one
// more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileEncodingTest,
    ::testing::Values(EncodingCase{"Latin-1 file", "Pr\xFC" "fung", "", "Prüfung"},
                      EncodingCase{"UTF-8 file", "Pr\xC3\xBC" "fung", "", "Prüfung"},
                      EncodingCase{"UTF-8 file with byte-order mark", "Pr\xC3\xBC" "fung", "\xEF\xBB\xBF", "Prüfung"},
                      EncodingCase{"UTF-8 name beyond Latin-1", "\xD0\xA1\xD1\x82\xD0\xB5\xD0\xBD\xD0\xB4", "",
                                   "Стенд"}));

struct CommandLineCase {
    QStringList arguments;
    const char* expected;
};

// Cut to 40 characters so that the case with 256 letters stays readable in the test output.
void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.arguments.join(QLatin1Char('|')).left(40).toStdString();
}

// Calls the name function directly, so it needs neither a window nor a file.
class CommandLineNameTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineNameTest, ANameTheFileCannotHoldFallsBackToNoname)
{
    const CommandLineCase& c = GetParam();
    // "current" stands for the session name in use. In the table it comes back only for the blank
    // argument, while a refused name gives noname.
    EXPECT_EQ(SessionNameFromArguments(c.arguments, QStringLiteral("current")), QString::fromLatin1(c.expected));
}

// Two arguments are joined with a space, so lab and one give "lab one". "PORTS.ses" is reserved
// once its ending is removed, in whatever letter case. Brackets, "=" and a leading ";" have a
// meaning of their own in an INI file and could not be read back as part of a name.
const CommandLineCase kCommandLines[] = {
    {{"options"}, "noname"},
    {{"PORTS.ses"}, "noname"},
    {{"lab[2].ses"}, "noname"},
    {{"a=b"}, "noname"},
    {{";probe"}, "noname"},
    {{"probe .ses"}, "noname"},
    {{QString(256, QLatin1Char('x'))}, "noname"},
    {{"lab", "one"}, "lab one"},
    {{".ses"}, "noname"},
    {{"   "}, "current"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineNameTest, ::testing::ValuesIn(kCommandLines));

} // namespace
