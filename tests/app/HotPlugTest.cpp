// Hot-plug: a pseudo-terminal stands in for an adapter, a symlink for its
// stable name, and a fake watcher for the system's plug events. The channel
// waits for the name after the device vanished and reconnects once when it
// is back, with RTS and DTR as its buttons say.
#include "app/ChannelPanel.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "app/PortReconnect.h"
#include "kit/Korvanemisc.h"
#include "platform/gui/Beep.h"
#include "platform/serial/tty/TermiosDevice.h"
#include "serial/FSerPort.h"
#include "tests/support/FakePorts.h"
#include "tests/support/ForwardingDevice.h"
#include "tests/support/PtyPair.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class HotPlug : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBeep_ = SetBeepHook([this] { ++beeps; });
        stable = dir.filePath(QStringLiteral("usb-Test_Adapter_0001-if00-port0"));
        ASSERT_TRUE(pty->Ok());
        ASSERT_TRUE(QFile::link(QString::fromStdString(pty->SlavePath()), stable));
        WriteIni("[Ports]\nCOM1=" + stable.toUtf8() + "\n");
        window.IniEditor().SetFileName(iniPath());
        auto device = std::make_unique<TForwardingDevice>(std::make_unique<TTermiosDevice>(), log);
        device_ = device.get();
        ports = std::make_unique<TSerForm>(nullptr, std::move(device));
        window.AttachPorts(*ports);
        auto watcher = std::make_unique<TFakePortWatcher>();
        watcher_ = watcher.get();
        window.SetPortSystem(std::make_unique<TFakePortCatalog>(), std::move(watcher));
    }
    void TearDown() override
    {
        ports.reset();
        SetBeepHook(previousBeep_);
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("Zandrel.ini")); }
    void WriteIni(const QByteArray& text)
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    const ChannelControls& Controls() { return window.Channel(1).Controls(); }
    bool Connected() { return window.Channel(1).Connected(); }

    // COM1 with RTS and DTR latched down, connected.
    void ConnectWithLinesOn()
    {
        Controls().PortCombo->setCurrentIndex(0);
        window.Channel(1).PortComboChange();
        Controls().RTSbtn->click();
        Controls().DTRbtn->click();
        Controls().ComPortBtn->click();
        ASSERT_TRUE(Connected());
    }

    // The adapter is pulled: the device hangs up while its name is still
    // there (the system removes it a little later, with an event of its own).
    void Unplug()
    {
        const QString lingering = dir.filePath(QStringLiteral("lingering-node"));
        QFile node(lingering);
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        QFile::remove(stable);
        ASSERT_TRUE(QFile::link(lingering, stable));
        pty->CloseObserver();
        pty->CloseMaster();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Connected(); }, 5000));
        watcher_->Raise();
        QFile::remove(stable);
        watcher_->Raise();
    }

    // It is plugged in again: a new device under the same name.
    void Replug(const QString& target)
    {
        ASSERT_TRUE(QFile::link(target, stable));
        watcher_->Raise();
    }

    QTemporaryDir dir;
    QString stable;
    std::unique_ptr<TPtyPair> pty = std::make_unique<TPtyPair>();
    TTermMain window;
    std::unique_ptr<TSerForm> ports;
    std::vector<TOutputChange> log;
    TForwardingDevice* device_ = nullptr;
    TFakePortWatcher* watcher_ = nullptr;
    int beeps = 0;

private:
    std::function<void()> previousBeep_;
};

TEST_F(HotPlug, ChannelWaitsForTheNameAndReconnectsOnceWithItsLines)
{
    ConnectWithLinesOn();
    Unplug();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(Controls().ComPortBtn->isChecked());
    EXPECT_EQ(window.StatusText(0), QStringLiteral("waiting for ") + stable);
    EXPECT_EQ(window.StatusText(1), QStringLiteral("disconnected"));
    // Other devices come and go meanwhile: still waiting.
    watcher_->Raise();
    EXPECT_FALSE(Connected());
    EXPECT_EQ(device_->Opens(), 1);

    TPtyPair back;
    ASSERT_TRUE(back.Ok());
    log.clear();
    Replug(QString::fromStdString(back.SlavePath()));
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(Controls().ComPortBtn->isChecked());
    EXPECT_EQ(window.StatusText(1), QStringLiteral("connected"));
    EXPECT_TRUE(window.StatusText(0).isEmpty());
    EXPECT_EQ(device_->Opens(), 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], (TOutputChange{TOutputLine::Rts, true}));
    EXPECT_EQ(log.back(), (TOutputChange{TOutputLine::Dtr, true}));
    // The line works again.
    ports->SendByte(1, 'z');
    EXPECT_EQ(back.ReadMaster(1), (std::vector<std::uint8_t>{'z'}));
    // Once: a later event opens nothing more.
    watcher_->Raise();
    EXPECT_EQ(device_->Opens(), 2);
    EXPECT_TRUE(window.Reconnect().WaitingFor(1).isEmpty());
}

TEST_F(HotPlug, AFailedReconnectSaysWhyAndTheChannelStaysDisconnected)
{
    ConnectWithLinesOn();
    Unplug();
    // Something that is no terminal appears under the name.
    const QString notATty = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notATty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Replug(notATty);
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(Controls().ComPortBtn->isChecked());
    EXPECT_EQ(window.StatusText(0), QStringLiteral("COM1 (") + stable + QStringLiteral("): not a serial device"));
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(window.Reconnect().WaitingFor(1).isEmpty());
}

TEST_F(HotPlug, NoWaitWhenReconnectIsOffOrTheUserActsFirst)
{
    // Turned off for COM1 in the port table.
    WriteIni("[Ports]\nCOM1=" + stable.toUtf8() + "\nCOM1Reconnect=False\n");
    ConnectWithLinesOn();
    Unplug();
    // No wait: the panel tells why the channel went, as for a failed connect.
    EXPECT_EQ(window.StatusText(0),
              QStringLiteral("COM1 (") + stable + QStringLiteral("): the device does not answer (unplugged?)"));
    TPtyPair back;
    Replug(QString::fromStdString(back.SlavePath()));
    EXPECT_FALSE(Connected());
    EXPECT_EQ(device_->Opens(), 1);
}

TEST_F(HotPlug, TheUsersOwnConnectEndsTheWait)
{
    ConnectWithLinesOn();
    Unplug();
    ASSERT_FALSE(window.Reconnect().WaitingFor(1).isEmpty());
    Controls().ComPortBtn->click();   // the device is not there yet
    EXPECT_FALSE(Connected());
    EXPECT_EQ(window.StatusText(0), QStringLiteral("COM1 (") + stable + QStringLiteral("): no such device"));
    TPtyPair back;
    Replug(QString::fromStdString(back.SlavePath()));
    EXPECT_FALSE(Connected());
    EXPECT_EQ(device_->Opens(), 2);
}

}
