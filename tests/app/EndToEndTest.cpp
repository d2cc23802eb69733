// The program's own start-up path: the application object with its event
// boundary, the kit's start-up and the windows as the program entry builds
// them, on a temporary INI file that maps COM1 to a pseudo-terminal. The
// test connects through the connect button, sees bytes from the far end in
// the receive display, types into the transmit field and closes the window.
//
// This program has its own main (the application object must be the
// program's), so the shared test main is not linked in.
#include "tests/app/ChannelText.h"

#include "app/ChannelPanel.h"
#include "app/controls/ErrorReport.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "app/ZandrelApplication.h"
#include "app/ZandrelWindows.h"
#include "kit/Korvane.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Beep.h"
#include "platform/ini/PrivateProfile.h"
#include "serial/FSerPort.h"
#include "tests/support/PtyPair.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Ok());
        ini = dir.filePath(QStringLiteral("Zandrel.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        missing = dir.filePath(QStringLiteral("no-such-tty")).toStdString();
        file.write(("[Ports]\nCOM1=" + pty.SlavePath() + "\nCOM8=" + missing + "\n").c_str());
        file.close();
        previousBeep = SetBeepHook([this] { ++beeps; });
        previousErrors = SetErrorReportHook([this](const QString& message) { errors.push_back(message); });
    }

    void TearDown() override
    {
        SetErrorReportHook(previousErrors);
        SetBeepHook(previousBeep);
    }

    // The windows as the program entry creates them, the sessions' INI file
    // moved to the temporary one before the first paint applies the session.
    void Start()
    {
        ASSERT_NE(qobject_cast<ZandrelApplication*>(QCoreApplication::instance()), nullptr);
        windows = std::make_unique<ZandrelWindows>();
        ASSERT_TRUE(windows->Main().FirstPaint()) << "the session was applied before the INI file was set";
        windows->Main().IniEditor().SetFileName(ini);
        windows->Main().SetCommandLine({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->Main()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !windows->Main().FirstPaint(); }, 5000));
    }

    const ChannelControls& Controls(int channel) { return windows->Main().Channel(channel).Controls(); }

    TPtyPair pty;
    QTemporaryDir dir;
    QString ini;
    std::string missing;
    std::unique_ptr<ZandrelWindows> windows;
    int beeps = 0;
    std::vector<QString> errors;
    std::function<void()> previousBeep;
    std::function<void(const QString&)> previousErrors;
};

TEST_F(EndToEndTest, ConnectReceiveTypeAndClose)
{
    Start();
    ASSERT_EQ(TermMain, &windows->Main());
    ASSERT_EQ(SerForm, &windows->Ports());
    const ChannelControls& c = Controls(1);
    ASSERT_EQ(c.PortCombo->currentText(), QStringLiteral("COM1")) << "the default session picks COM1";

    QTest::mouseClick(c.ComPortBtn, Qt::LeftButton);
    ASSERT_TRUE(windows->Ports().ComPort1.Connected());
    EXPECT_EQ(windows->Ports().ComPort1.DevicePath(), pty.SlavePath());
    EXPECT_EQ(windows->Main().StatusText(1), QStringLiteral("connected"));
    EXPECT_TRUE(c.LEDcon->Checked());

    ASSERT_TRUE(pty.WriteMaster({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(c.OutPutList->Lines()) == "hello"; }, 5000))
        << Text(c.OutPutList->Lines());

    c.InputList->setFocus();
    QTest::keyClicks(c.InputList, "ok!");
    QTest::keyClick(c.InputList, Qt::Key_4, Qt::ControlModifier);
    QTest::keyClick(c.InputList, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(pty.ReadMaster(4), (std::vector<std::uint8_t>{'o', 'k', '!', 'A'}));
    EXPECT_EQ(Text(c.InputList->Lines()), "ok!A");

    windows->Main().close();
    EXPECT_FALSE(windows->Ports().ComPort1.Connected());
    EXPECT_FALSE(windows->Main().isVisible());
    // The session went to the temporary file, the port names stayed.
    EXPECT_EQ(ReadProfileString("noname", "Port1", "", 64, ini.toStdString()), "0");
    EXPECT_EQ(ReadProfileString("Ports", "COM1", "", 4096, ini.toStdString()), pty.SlavePath());
    windows.reset();
    EXPECT_EQ(TermMain, nullptr);
    EXPECT_EQ(SerForm, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(EndToEndTest, AFarEndThatGoesAwayLeavesTheChannelDisconnected)
{
    Start();
    QTest::mouseClick(Controls(1).ComPortBtn, Qt::LeftButton);
    ASSERT_TRUE(windows->Ports().ComPort1.Connected());
    pty.CloseObserver();
    pty.CloseMaster();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Controls(1).ComPortBtn->isChecked(); }, 5000));
    EXPECT_FALSE(windows->Ports().ComPort1.Connected());
    EXPECT_EQ(windows->Main().StatusText(1), QStringLiteral("disconnected"));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(EndToEndTest, APortThatCannotBeOpenedOnlyBeepsAndTheButtonSpringsBack)
{
    Start();
    Controls(2).PortCombo->setCurrentIndex(7);
    emit Controls(2).PortCombo->activated(7);
    QTest::mouseClick(Controls(2).ComPortBtn, Qt::LeftButton);
    EXPECT_FALSE(Controls(2).ComPortBtn->isChecked());
    EXPECT_FALSE(windows->Ports().ComPort2.Connected());
    EXPECT_EQ(windows->Ports().ComPort2.DevicePath(), missing);
    EXPECT_EQ(windows->Main().StatusText(3), QStringLiteral("disconnected"));
    EXPECT_EQ(beeps, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ZandrelApplication application(argc, argv);
    KitStartup();
    const int result = RUN_ALL_TESTS();
    KitShutdown();
    return result;
}
