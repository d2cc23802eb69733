// The transmit fields driven through the real widgets with key events: what
// reaches the device, what the field shows, what the transmitted-data buffer
// holds, and when the beep sounds.
#include "tests/app/ChannelRig.h"
#include "tests/app/ChannelText.h"

#include "platform/display/LineDisplay.h"
#include "serial/PortTable.h"
#include "tests/support/PtyPair.h"

#include <QFile>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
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

// ------------------------------------------- what happens while a send waits

class SendWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.ShowAndPaint();
        rig.Connect(1);
        ASSERT_TRUE(rig.Port(1).Connected());
        // The device takes nothing.
        rig.Sim(1).SetAcceptWrites(false);
    }

    // Types x, whose send then waits, and runs `during` from the event loop
    // while it waits.
    void TypeWhile(std::function<void()> during) { PressWhile({Qt::Key_X, 'x'}, std::move(during)); }

    struct TypedKey {
        Qt::Key key;
        char ascii;
    };
    void PressWhile(TypedKey key, std::function<void()> during)
    {
        if (key.ascii == 0)
            QTest::keyClick(field(), key.key);
        else
            QTest::keyClick(field(), key.ascii);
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

    const QString writeFailed = QStringLiteral("WriteFile function failed (win error code: %1)").arg(EBADF);
    ChannelRig rig;
};

TEST_F(SendWaitTest, ADisconnectDuringTheWaitFailsTheNextWriteAndShowsTheErrorOnce)
{
    TypeWhile([this] { rig.Controls(1).ComPortBtn->click(); });
    EXPECT_EQ(rig.errors, std::vector<QString>{writeFailed});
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
TEST_F(SendWaitTest, ClosingTheWindowDuringTheWaitClosesThePortsAndEndsTheSendQuietly)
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

TEST_F(SendWaitTest, ClosingTheWindowDuringTheWaitForCarriageReturnSendsNeitherByteQuietly)
{
    PressWhile({Qt::Key_Return, 0}, [this] { rig.window->close(); });
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(rig.Sim(1).Sent().empty());
    EXPECT_EQ(transmitted(), "\r\n");
}

TEST_F(SendWaitTest, AWindowShownAgainAfterAClosedWaitReportsAFailedSendOnceMore)
{
    TypeWhile([this] { rig.window->close(); });
    ASSERT_TRUE(rig.errors.empty());
    rig.window->show();
    // Closing left the controls as they were: the button is still down.
    rig.Controls(1).ComPortBtn->click();
    rig.Connect(1);
    ASSERT_TRUE(rig.Port(1).Connected());
    TypeWhile([this] { rig.Controls(1).ComPortBtn->click(); });
    EXPECT_EQ(rig.errors, std::vector<QString>{writeFailed});
}

TEST_F(SendWaitTest, ApplyingASessionDuringTheWaitResetsTheChannelAndEndsTheSend)
{
    TypeWhile([this] { rig.window->ApplySession(); });
    EXPECT_EQ(rig.errors, std::vector<QString>{writeFailed});
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(rig.Controls(1).InputList->isEnabled());
    EXPECT_EQ(transmitted(), "");
    EXPECT_EQ(Text(field()->Lines()), "");
}

TEST_F(SendWaitTest, ADeviceThatVanishesDuringTheWaitFailsTheSendOnceAndDisconnectsWithABeep)
{
    TypeWhile([this] { rig.Sim(1).HangUp(); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !rig.Controls(1).ComPortBtn->isChecked(); }, 5000));
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_TRUE(rig.errors[0].startsWith(QStringLiteral("WriteFile function failed"))) << rig.errors[0].toStdString();
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_EQ(transmitted(), "x");
}

// Bytes leave in the order they were typed and drawn.
TEST_F(SendWaitTest, AKeyTypedDuringTheWaitGoesOutAfterTheWaitingByte)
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

TEST_F(StalledLineTest, BytesLeaveInTheOrderTheyWereTyped)
{
    Type('a', 30000);
    Type('b', 30);
    Type('c', 30);
    ASSERT_GT(ports->SendWaiting(1), 0u) << "the line never filled up";
    const std::string typed = std::string(30000, 'a') + std::string(30, 'b') + std::string(30, 'c');
    const std::string wire = Drain(typed.size());
    ASSERT_EQ(wire.size(), typed.size()) << ports->SendWaiting(1) << " bytes still waiting";
    const auto differ = std::mismatch(wire.begin(), wire.end(), typed.begin());
    EXPECT_TRUE(differ.first == wire.end()) << "first difference at byte " << differ.first - wire.begin();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ports->SendWaiting(1) == 0; }, 5000));
    EXPECT_TRUE(errors.empty());
}

TEST_F(StalledLineTest, ADisconnectWhileSendsWaitShowsOneErrorAndTakesEffectAtOnce)
{
    Type('a', 30000);
    ASSERT_GT(ports->SendWaiting(1), 0u) << "the line never filled up";
    Controls().ComPortBtn->click();
    EXPECT_FALSE(ports->ComPort1.Connected());
    EXPECT_FALSE(Controls().InputList->isEnabled());
    QTest::qWait(100);
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("WriteFile function failed (win error code: %1)").arg(EBADF)});
    EXPECT_EQ(ports->SendWaiting(1), 0u);
}

} // namespace
