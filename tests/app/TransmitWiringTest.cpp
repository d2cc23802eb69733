// The transmit fields driven through the real widgets with key events, and
// bytes handed to a channel's SendAsTyped: what reaches the device, what the
// field shows, what the transmitted-data buffer holds, and when the beep
// sounds.
#include "tests/app/ChannelRig.h"
#include "tests/app/ChannelText.h"

#include "app/controls/EventBoundary.h"
#include "platform/display/LineDisplay.h"
#include "platform/serial/EComPort.h"
#include "serial/PortTable.h"
#include "serial/TransmitQueue.h"
#include "tests/support/PtyPair.h"
#include "tests/support/Waits.h"

#include <QFile>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    char ascii = 0; // the typed character for the char overload, 0: key only
};

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

struct KeyCase {
    const char* name;
    std::uint8_t mode;
    std::vector<Key> keys;
    std::string sent;  // at the device, and in the transmitted-data buffer
    int beeps;
    std::string field; // the transmit field's text
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

void Press(LineDisplay* field, const Key& key)
{
    if (key.ascii)
        QTest::keyClick(field, key.ascii, key.modifiers);
    else
        QTest::keyClick(field, key.key, key.modifiers);
}

std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Types b as two hex digits with Ctrl held, the key entry that gives any byte.
void TypeAsHexEntry(LineDisplay* field, std::uint8_t b)
{
    static constexpr Qt::Key kDigitKeys[16] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                               Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_A, Qt::Key_B,
                                               Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F};
    QTest::keyClick(field, kDigitKeys[b >> 4], Qt::ControlModifier);
    QTest::keyClick(field, kDigitKeys[b & 0x0F], Qt::ControlModifier);
}

const KeyCase kKeyCases[] = {
    {"Ctrl4Ctrl1", 0, {{Qt::Key_4, kCtrl}, {Qt::Key_1, kCtrl}}, "A", 0, "A"},
    {"Ctrl4Ctrl1InHex", 1, {{Qt::Key_4, kCtrl}, {Qt::Key_1, kCtrl}}, "A", 0, "41 "},
    {"CtrlFCtrlF", 1, {{Qt::Key_F, kCtrl}, {Qt::Key_F, kCtrl}}, "\xff", 0, "FF "},
    {"Ctrl0CtrlDInHex", 1, {{Qt::Key_0, kCtrl}, {Qt::Key_D, kCtrl}}, "\r", 0, "0D "},
    {"Ctrl0CtrlDInAscii", 0, {{Qt::Key_0, kCtrl}, {Qt::Key_D, kCtrl}}, "\r", 0, ""},
    {"CtrlAThenB", 0, {{Qt::Key_A, kCtrl}, {Qt::Key_B, {}, 'b'}}, "b", 1, "b"},
    {"CtrlG", 0, {{Qt::Key_G, kCtrl}}, "", 0, ""},
    {"CtrlK", 0, {{Qt::Key_K, kCtrl}}, "", 1, ""},
    // Not exactly Ctrl: no digit is taken, so Ctrl+1 Ctrl+2 form 0x12.
    {"ShiftCtrl4", 1, {{Qt::Key_4, kCtrl | Qt::ShiftModifier}, {Qt::Key_1, kCtrl}, {Qt::Key_2, kCtrl}}, "\x12", 0,
     "12 "},
    {"CtrlKeypadDigits", 1,
     {{Qt::Key_4, kCtrl | Qt::KeypadModifier}, {Qt::Key_1, kCtrl | Qt::KeypadModifier}, {Qt::Key_3, kCtrl},
      {Qt::Key_1, kCtrl}},
     "1", 0, "31 "},
    // Ctrl with Alt (AltGr) is no hex entry; its digit characters beep.
    {"CtrlAltDigits", 1,
     {{Qt::Key_4, kCtrl | Qt::AltModifier}, {Qt::Key_1, kCtrl | Qt::AltModifier}, {Qt::Key_3, kCtrl},
      {Qt::Key_2, kCtrl}},
     "2", 2, "32 "},
    // AltGr reported as Ctrl+Alt with the layout's character: typed.
    {"AltGrCharacters", 0,
     {{Qt::Key_At, kCtrl | Qt::AltModifier, '@'}, {Qt::Key_BraceLeft, kCtrl | Qt::AltModifier, '{'}}, "@{", 0,
     "@{"},
    {"CtrlAltLetters", 0, {{Qt::Key_Q, kCtrl | Qt::AltModifier, 'q'}, {Qt::Key_E, kCtrl | Qt::AltModifier, 'e'}}, "",
     1, ""},
    {"BackspaceTabEscape", 0,
     {{Qt::Key_X, {}, 'x'}, {Qt::Key_Backspace}, {Qt::Key_Tab}, {Qt::Key_Escape}}, "x", 3, "x"},
    {"EnterInHex", 1, {{Qt::Key_Return}}, "\r\n", 0, "0D 0A "},
    {"PrintableText", 0, {{Qt::Key_H, {}, 'h'}, {Qt::Key_I, {}, 'i'}, {Qt::Key_Exclam, Qt::ShiftModifier, '!'}},
     "hi!", 0, "hi!"},
};

class TransmitWiringTest : public ::testing::TestWithParam<KeyCase> {};

INSTANTIATE_TEST_SUITE_P(Keys, TransmitWiringTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TransmitWiringTest, KeysInTheFieldReachTheDeviceAsTheyAreDrawnAndRecorded)
{
    const KeyCase& c = GetParam();
    for (int channel : {1, 2}) {
        ChannelRig rig;
        rig.ShowAndPaint();
        rig.Channel(channel).SelectMode(c.mode);
        rig.Connect(channel);
        ASSERT_TRUE(rig.Port(channel).Connected());
        rig.beeps = 0;
        LineDisplay* field = rig.Controls(channel).InputList;
        for (const Key& key : c.keys)
            Press(field, key);
        const auto sent = rig.Sim(channel).Sent();
        EXPECT_EQ(std::string(sent.begin(), sent.end()), c.sent) << "channel " << channel;
        EXPECT_EQ(Bytes(rig.Channel(channel).Data().Transmitted()), c.sent);
        EXPECT_EQ(Text(field->Lines()), c.field);
        EXPECT_EQ(rig.beeps, c.beeps);
        const int other = channel == 1 ? 2 : 1;
        EXPECT_TRUE(rig.Channel(other).Data().Transmitted().Empty());
        EXPECT_TRUE(rig.Sim(other).Sent().empty());
    }
}

TEST(TransmitWiring, ADisabledFieldTakesNoKeys)
{
    ChannelRig rig;
    rig.ShowAndPaint();
    rig.Connect(1);
    rig.Controls(1).ComPortBtn->click();
    ASSERT_FALSE(rig.Controls(1).InputList->isEnabled());
    QTest::keyClicks(rig.Controls(1).InputList, "ab");
    QTest::keyClick(rig.Controls(1).InputList, Qt::Key_Escape);
    EXPECT_TRUE(rig.Channel(1).Data().Transmitted().Empty());
    EXPECT_EQ(rig.beeps, 0);
}

TEST(TransmitWiring, AHexEntryBegunBeforeADisconnectIsCompletedAfterReconnecting)
{
    ChannelRig rig;
    rig.ShowAndPaint();
    rig.Connect(2);
    QTest::keyClick(rig.Controls(2).InputList, Qt::Key_4, kCtrl);
    rig.Controls(2).ComPortBtn->click();
    rig.Controls(2).ComPortBtn->click();
    ASSERT_TRUE(rig.Controls(2).InputList->isEnabled());
    QTest::keyClick(rig.Controls(2).InputList, Qt::Key_1, kCtrl);
    EXPECT_EQ(rig.Sim(2).Sent(), std::vector<std::uint8_t>{0x41});
}

TEST(TransmitWiring, PauseSendsABreakOnItsChannelAndTheFieldShowsNothing)
{
    ChannelRig rig;
    rig.ShowAndPaint();
    rig.Connect(1);
    rig.Connect(2);
    QTest::keyClick(rig.Controls(2).InputList, Qt::Key_Pause);
    EXPECT_EQ(rig.Sim(2).BreaksSent(), 1);
    EXPECT_TRUE(rig.Sim(2).BreakOn());
    EXPECT_EQ(rig.Sim(1).BreaksSent(), 0);
    EXPECT_TRUE(rig.Sim(2).Sent().empty());
    EXPECT_TRUE(rig.Channel(2).Data().Transmitted().Empty());
    EXPECT_EQ(Text(rig.Controls(2).InputList->Lines()), "");
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.Sim(2).BreakOn(); }, 5000));
}

// ------------------------------------------------ bytes sent as typed keys

struct TypedBytesCase {
    const char* name;
    std::uint8_t mode;
    std::string bytes;
    std::string field; // the transmit field's text afterwards
};

std::ostream& operator<<(std::ostream& out, const TypedBytesCase& c) { return out << c.name; }

using namespace std::string_literals;

const TypedBytesCase kTypedBytesCases[] = {
    {"TextInAscii", 0, "hi!", "hi!"},
    {"TextInHex", 1, "hi!", "68 69 21 "},
    {"ControlBytesAndTheUpperHalfInHex", 1, "\x00\x1b\x7f\x80\xff"s, "00 1B 7F 80 FF "},
    {"ACarriageReturnIsOneByte", 1, "\r", "0D "},
    {"CrLfBreaksTheLineInAscii", 0, "ab\r\ncd", "ab\ncd"},
    {"TextInBoth", 2, "hi", "68 69 \nh  i  "},
    {"Nothing", 0, "", ""},
};

// What came of giving a channel bytes, in a rig of its own (a rig's module
// is the process's one while it lives, so rigs cannot run side by side).
struct Outcome {
    std::string sent;               // at the device
    std::string transmitted;        // the transmitted-data buffer
    std::string field;              // the transmit field's text
    int beeps = 0;
    std::vector<QString> errors;
    bool otherChannelUntouched = false;
};

// Connects the channel in the display mode, lets the module close the port
// under the still enabled field when asked, then runs give.
Outcome Give(int channel, std::uint8_t mode, bool portClosedUnderField,
             const std::function<void(ChannelRig&, LineDisplay* field)>& give)
{
    ChannelRig rig;
    rig.ShowAndPaint();
    rig.Channel(channel).SelectMode(mode);
    rig.Connect(channel);
    EXPECT_TRUE(rig.Port(channel).Connected());
    if (portClosedUnderField)
        rig.ports->ClosePort(channel);
    EXPECT_TRUE(rig.Controls(channel).InputList->isEnabled());
    rig.beeps = 0;
    give(rig, rig.Controls(channel).InputList);
    const auto sent = rig.Sim(channel).Sent();
    const int other = channel == 1 ? 2 : 1;
    return {std::string(sent.begin(), sent.end()),
            Bytes(rig.Channel(channel).Data().Transmitted()),
            Text(rig.Controls(channel).InputList->Lines()),
            rig.beeps,
            rig.errors,
            rig.Channel(other).Data().Transmitted().Empty() && rig.Sim(other).Sent().empty()};
}

class SendAsTypedTest : public ::testing::TestWithParam<TypedBytesCase> {};

INSTANTIATE_TEST_SUITE_P(Bytes, SendAsTypedTest, ::testing::ValuesIn(kTypedBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte can be typed as a Ctrl hex entry: a channel given the bytes
// through SendAsTyped ends as one whose user typed them so.
TEST_P(SendAsTypedTest, BytesAreDrawnRecordedAndSentAsTheirTypedKeysWouldBe)
{
    const TypedBytesCase& c = GetParam();
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const Outcome typed = Give(channel, c.mode, false, [&](ChannelRig&, LineDisplay* field) {
            for (char b : c.bytes)
                TypeAsHexEntry(field, static_cast<std::uint8_t>(b));
        });
        const Outcome given = Give(channel, c.mode, false, [&](ChannelRig& rig, LineDisplay*) {
            rig.Channel(channel).SendAsTyped(AsBytes(c.bytes));
        });
        EXPECT_EQ(given.sent, c.bytes);
        EXPECT_EQ(given.transmitted, c.bytes);
        EXPECT_EQ(given.field, c.field);
        EXPECT_EQ(given.sent, typed.sent);
        EXPECT_EQ(given.transmitted, typed.transmitted);
        EXPECT_EQ(given.field, typed.field);
        EXPECT_EQ(given.beeps, 0);
        EXPECT_EQ(typed.beeps, 0);
        EXPECT_TRUE(given.errors.empty());
        EXPECT_TRUE(given.otherChannelUntouched);
    }
}

// A port closed under an enabled field (the module closed it): the bytes are
// drawn and recorded, nothing goes out, and the error is the one a typed key
// shows, once, when the call runs where a handler would.
TEST(SendAsTyped, OnAClosedPortFailsAsATypedEnterDoes)
{
    const Outcome typed = Give(1, 1, true, [](ChannelRig&, LineDisplay* field) {
        QTest::keyClick(field, Qt::Key_Return);
    });
    const Outcome given = Give(1, 1, true, [](ChannelRig& rig, LineDisplay*) {
        EXPECT_THROW(rig.Channel(1).SendAsTyped(AsBytes("\r\n")), EComPort);
        EXPECT_EQ(Bytes(rig.Channel(1).Data().Transmitted()), "\r\n");
        EXPECT_EQ(Text(rig.Controls(1).InputList->Lines()), "0D 0A ");
        rig.Channel(1).ClearOutputBtnClick();
        RunReportingErrors([&] { rig.Channel(1).SendAsTyped(AsBytes("\r\n")); });
    });
    const std::vector<QString> writeFailed{
        QStringLiteral("WriteFile function failed (win error code: %1)").arg(EBADF)};
    EXPECT_EQ(typed.errors, writeFailed);
    EXPECT_EQ(given.errors, writeFailed);
    EXPECT_EQ(typed.transmitted, "\r\n");
    EXPECT_EQ(given.transmitted, "\r\n");
    EXPECT_EQ(typed.field, "0D 0A ");
    EXPECT_EQ(given.field, typed.field);
    EXPECT_TRUE(typed.sent.empty());
    EXPECT_TRUE(given.sent.empty());
    EXPECT_EQ(given.beeps, typed.beeps);
}

// ------------------------------------------- what happens while a send waits

// How bytes reach the channel: typed into its field, or handed to SendAsTyped
// where a handler would call it.
enum class Entry { Keys, SendAsTyped };

class SendWaitTest : public ::testing::TestWithParam<Entry> {
protected:
    void SetUp() override
    {
        rig.ShowAndPaint();
        rig.Connect(1);
        ASSERT_TRUE(rig.Port(1).Connected());
        // The device takes nothing.
        rig.Sim(1).SetAcceptWrites(false);
    }

    // Gives the channel text by the test's entry; typed, "\r\n" is Enter.
    void Give(std::string_view text)
    {
        if (GetParam() == Entry::SendAsTyped) {
            RunReportingErrors([&] { rig.Channel(1).SendAsTyped(AsBytes(text)); });
            return;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.substr(i, 2) == "\r\n") {
                QTest::keyClick(field(), Qt::Key_Return);
                ++i;
                continue;
            }
            QTest::keyClick(field(), text[i]);
        }
    }

    // Gives x, whose send then waits, and runs `during` from the event loop
    // while it waits.
    void TypeWhile(std::function<void()> during) { GiveWhile("x", std::move(during)); }

    void GiveWhile(std::string_view text, std::function<void()> during)
    {
        Give(text);
        ASSERT_GT(rig.ports->SendWaiting(1), 0u) << "the send does not wait";
        bool ran = false;
        QTimer::singleShot(0, rig.window.get(), [&] {
            during();
            ran = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    }

    LineDisplay* field() { return rig.Controls(1).InputList; }
    std::string transmitted() { return Bytes(rig.Channel(1).Data().Transmitted()); }

    const QString notSent = QStringLiteral("COM1: 1 typed byte was not sent");
    ChannelRig rig;
};

INSTANTIATE_TEST_SUITE_P(Entries, SendWaitTest, ::testing::Values(Entry::Keys, Entry::SendAsTyped),
                         [](const auto& info) { return info.param == Entry::Keys ? "Keys" : "SendAsTyped"; });

// The disconnect is done first, then the channel says what it dropped,
// without calling the user's own disconnect a failure.
TEST_P(SendWaitTest, ADisconnectDuringTheWaitSaysOnceAfterwardsThatTheByteWasNotSent)
{
    QString stateWhenSaid;
    const auto hook = SetErrorReportHook([&](const QString& message) {
        rig.errors.push_back(message);
        stateWhenSaid = rig.window->StatusText(1);
    });
    TypeWhile([this] { rig.Controls(1).ComPortBtn->click(); });
    SetErrorReportHook(hook);
    EXPECT_EQ(rig.errors, std::vector<QString>{notSent});
    EXPECT_EQ(stateWhenSaid, QStringLiteral("disconnected"));
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(rig.Controls(1).ComPortBtn->isChecked());
    EXPECT_TRUE(rig.Sim(1).Sent().empty());
    // Drawn and recorded before the send began.
    EXPECT_EQ(transmitted(), "x");
    EXPECT_EQ(Text(field()->Lines()), "x");
    EXPECT_EQ(rig.beeps, 0);
}

// Once the window is closing the unsent byte no longer matters: no error box
// appears after the window has gone.
TEST_P(SendWaitTest, ClosingTheWindowDuringTheWaitClosesThePortsAndEndsTheSendQuietly)
{
    rig.Connect(2);
    TypeWhile([this] { rig.window->close(); });
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(rig.Port(2).Connected());
    EXPECT_TRUE(rig.Sim(1).Sent().empty());
    EXPECT_EQ(transmitted(), "x");
}

TEST_P(SendWaitTest, ClosingTheWindowDuringTheWaitForCarriageReturnSendsNeitherByteQuietly)
{
    GiveWhile("\r\n", [this] { rig.window->close(); });
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(rig.Sim(1).Sent().empty());
    EXPECT_EQ(transmitted(), "\r\n");
}

TEST_P(SendWaitTest, AWindowShownAgainAfterAClosedWaitReportsAFailedSendOnceMore)
{
    TypeWhile([this] { rig.window->close(); });
    ASSERT_TRUE(rig.errors.empty());
    rig.window->show();
    // Closing left the controls as they were: the button is still down.
    rig.Controls(1).ComPortBtn->click();
    rig.Connect(1);
    ASSERT_TRUE(rig.Port(1).Connected());
    TypeWhile([this] { rig.Controls(1).ComPortBtn->click(); });
    EXPECT_EQ(rig.errors, std::vector<QString>{notSent});
}

TEST_P(SendWaitTest, ApplyingASessionDuringTheWaitResetsTheChannelAndEndsTheSend)
{
    TypeWhile([this] { rig.window->ApplySession(); });
    EXPECT_EQ(rig.errors, std::vector<QString>{notSent});
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(rig.Controls(1).InputList->isEnabled());
    EXPECT_EQ(transmitted(), "");
    EXPECT_EQ(Text(field()->Lines()), "");
}

// The vanished device disconnects the channel, which then says what it
// dropped (or the failed write comes first and says so).
TEST_P(SendWaitTest, ADeviceThatVanishesDuringTheWaitEndsTheSendWithOneMessageAndDisconnectsWithABeep)
{
    TypeWhile([this] { rig.Sim(1).HangUp(); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !rig.Controls(1).ComPortBtn->isChecked(); }, 5000));
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_TRUE(rig.errors[0] == notSent || rig.errors[0].startsWith(QStringLiteral("WriteFile function failed")))
        << rig.errors[0].toStdString();
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_EQ(transmitted(), "x");
}

// Bytes leave in the order they were typed and drawn.
TEST_P(SendWaitTest, AKeyTypedDuringTheWaitGoesOutAfterTheWaitingByte)
{
    TypeWhile([this] {
        QTest::keyClick(field(), 'y');
        EXPECT_EQ(rig.ports->SendWaiting(1), 2u);
        rig.Sim(1).SetAcceptWrites(true);
    });
    ASSERT_TRUE(QTest::qWaitFor([this] { return rig.ports->SendWaiting(1) == 0; }, 5000));
    const auto sent = rig.Sim(1).Sent();
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "xy");
    EXPECT_EQ(transmitted(), "xy");
    EXPECT_EQ(Text(field()->Lines()), "xy");
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(rig.Port(1).Connected());
}

// Bytes handed to SendAsTyped queue behind the waiting ones, and a key typed
// after them behind them in turn.
TEST_P(SendWaitTest, BytesSentAsTypedDuringTheWaitGoOutInTurnWithTypedKeys)
{
    TypeWhile([this] {
        rig.Channel(1).SendAsTyped(AsBytes("yz"));
        EXPECT_EQ(rig.ports->SendWaiting(1), 3u);
        QTest::keyClick(field(), 'w');
        EXPECT_EQ(rig.ports->SendWaiting(1), 4u);
        rig.Sim(1).SetAcceptWrites(true);
    });
    ASSERT_TRUE(QTest::qWaitFor([this] { return rig.ports->SendWaiting(1) == 0; }, 5000));
    const auto sent = rig.Sim(1).Sent();
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "xyzw");
    EXPECT_EQ(transmitted(), "xyzw");
    EXPECT_EQ(Text(field()->Lines()), "xyzw");
    EXPECT_TRUE(rig.errors.empty());
}

// ------------------------------------- a real line whose reader has stopped

// The program on a pseudo-terminal whose far end reads nothing for a while:
// the line fills up and the sends wait.
class StalledLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Ok());
        const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
        window->IniEditor().SetFileName(ini);
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Ports]\nCOM1=" + QByteArray::fromStdString(pty.SlavePath()) + "\n");
        file.close();
        window->AttachPorts(*ports);
        // The first paint applies the session, which resets the channels.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->repaint();
        ChannelRig::Choose(Controls().PortCombo, 0);
        Controls().ComPortBtn->click();
        ASSERT_TRUE(ports->ComPort1.Connected());
    }

    void TearDown() override
    {
        ports.reset();
        window.reset();
        SetErrorReportHook(previousErrorReport);
    }

    const ChannelControls& Controls() { return window->Channel(1).Controls(); }

    // Types count times c into the transmit field.
    void Type(char c, int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::keyClick(Controls().InputList, c);
    }

    // The far end reads again, while the window runs its event loop, until
    // count bytes came or a bound of time passed.
    std::string Drain(std::size_t count)
    {
        std::string got;
        (void)QTest::qWaitFor(
            [&] {
                const auto bytes = pty.ReadMaster(count - got.size(), 0);
                got.append(bytes.begin(), bytes.end());
                return got.size() >= count;
            },
            10000);
        return got;
    }

    TPtyPair pty;
    QTemporaryDir dir;
    std::vector<QString> errors;
    std::function<void(const QString&)> previousErrorReport =
        SetErrorReportHook([this](const QString& message) { errors.push_back(message); });
    std::unique_ptr<TTermMain> window = std::make_unique<TTermMain>();
    std::unique_ptr<TSerForm> ports = std::make_unique<TSerForm>();
};

// A stretch of bytes typed or handed to SendAsTyped.
struct Stretch {
    Entry entry;
    char c;
    int count;
};

TEST_F(StalledLineTest, BytesLeaveInTheOrderTheyWereGiven)
{
    const std::vector<Stretch> plans[] = {
        {{Entry::Keys, 'a', 30000}, {Entry::Keys, 'b', 30}, {Entry::Keys, 'c', 30}},
        {{Entry::SendAsTyped, 'd', 30000}, {Entry::Keys, 'e', 30}, {Entry::SendAsTyped, 'f', 30}},
    };
    for (const std::vector<Stretch>& plan : plans) {
        std::string given;
        for (const Stretch& stretch : plan) {
            const std::string bytes(static_cast<std::size_t>(stretch.count), stretch.c);
            if (stretch.entry == Entry::Keys)
                Type(stretch.c, stretch.count);
            else
                window->Channel(1).SendAsTyped(AsBytes(bytes));
            given += bytes;
        }
        ASSERT_GT(ports->SendWaiting(1), 0u) << "the line never filled up";
        const std::string wire = Drain(given.size());
        ASSERT_EQ(wire.size(), given.size()) << ports->SendWaiting(1) << " bytes still waiting";
        const auto differ = std::mismatch(wire.begin(), wire.end(), given.begin());
        EXPECT_TRUE(differ.first == wire.end()) << "first difference at byte " << differ.first - wire.begin();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ports->SendWaiting(1) == 0; }, 5000));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(StalledLineTest, ADisconnectWhileSendsWaitSaysOnceHowManyBytesWereNotSentAndTakesEffectAtOnce)
{
    Type('a', 30000);
    const std::size_t waiting = ports->SendWaiting(1);
    ASSERT_GT(waiting, 1u) << "the line never filled up";
    Controls().ComPortBtn->click();
    EXPECT_FALSE(ports->ComPort1.Connected());
    EXPECT_FALSE(Controls().InputList->isEnabled());
    // A retry of the transmit queue, were it left running, would be due.
    ASSERT_TRUE(RunTimersDue(5 * TTransmitQueue::kRetryMs));
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("COM1: %1 typed bytes were not sent").arg(waiting)});
    EXPECT_EQ(ports->SendWaiting(1), 0u);
}

} // namespace
