// The port dialog and the table it writes: what it lists, what OK keeps and
// leaves out of section "Ports", and how it follows plugging.
#include "app/ports/PortDlg.h"
#include "app/ports/Rs485Dlg.h"
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/controls/Hints.h"
#include "kit/Korvanemisc.h"
#include "serial/FSerPort.h"
#include "tests/support/FakePorts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives the port dialog through its widgets, found by object name, with a fake catalog and
// watcher in place of the system's and a real ini file in a temporary directory. SetUp describes
// two devices before each test. A test may write the file and Load it, then edits rows and checks
// the widgets, the map, or the bytes that Save leaves in the file. A catalog changed after the
// dialog is built shows up once the watcher is raised. Two tests do without the fixture: one for
// the RS-485 dialog alone, and one that goes through the main window's menu.
class PortDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the name is set here; the file does not exist until WriteIni or Save creates it.
        iniPath = dir.filePath(QStringLiteral("Zandrel.ini"));
        ini.SetFileName(iniPath);
        // Stand-ins for device nodes: files that exist, and one that does not.
        usbNode = MakeNode(QStringLiteral("ttyUSB0"));
        consoleNode = MakeNode(QStringLiteral("ttyS0"));
        TPortEntry usb;
        usb.DevicePath = usbNode.toStdString();
        usb.KernelName = "ttyUSB0";
        usb.StableName = dir.filePath(QStringLiteral("usb-FTDI_FT232R_A1B2-if00-port0")).toStdString();
        usb.Driver = "ftdi_sio";
        usb.Vendor = "FTDI";
        usb.Product = "FT232R USB UART";
        usb.Serial = "A1B2";
        // The stable name is a symbolic link to the node, as udev makes them under
        // /dev/serial/by-id, so both paths lead to the same file.
        QFile::link(usbNode, QString::fromStdString(usb.StableName));
        // Without a StableName, this entry has to be offered by its plain device path.
        TPortEntry console;
        console.DevicePath = consoleNode.toStdString();
        console.KernelName = "ttyS0";
        console.Driver = "serial";
        console.Console = true;
        // The order matters: tests take the USB adapter as Entries[1] and as list row 1, and the
        // console as row 0.
        catalog.Entries = {console, usb};
    }

    // An empty regular file is enough to make the path exist. A failed open is reported but does
    // not stop the test, and the path is returned all the same.
    QString MakeNode(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Replaces the whole file, since WriteOnly truncates. Without the Text flag the \r\n endings
    // go out unchanged, which the byte comparisons rely on. Call it before Load. A failed ASSERT
    // leaves only this helper, not the calling test.
    void WriteIni(const QByteArray& text)
    {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // the same to the caller.
    QByteArray ReadIni()
    {
        QFile file(iniPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Searches the whole widget tree; a wrong name or a widget of another type gives nullptr.
    template <typename T>
    static T* Find(QWidget& dialog, const QString& name)
    {
        return dialog.findChild<T*>(name);
    }

    // Declared first and so destroyed last: the directory and the files in it outlive the other
    // members.
    QTemporaryDir dir;
    QString iniPath;
    QString usbNode;
    QString consoleNode;
    TIniEditor ini;
    TFakePortCatalog catalog;
    TFakePortWatcher watcher;
};

TEST_F(PortDlgTest, ListsEachDeviceWithItsNamesDriverAndMaker)
{
    // Without a Load, the device list must already be filled by the constructor.
    TPortDlg dialog(catalog, &watcher);
    auto* list = Find<QTreeWidget>(dialog, QStringLiteral("DeviceList"));
    ASSERT_NE(list, nullptr);
    // Fatal, because the rows are taken by index below.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* usb = list->topLevelItem(1);
    EXPECT_EQ(usb->text(0), QString::fromStdString(catalog.Entries[1].StableName));
    EXPECT_EQ(usb->text(1), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(usb->text(2), QStringLiteral("ftdi_sio"));
    EXPECT_EQ(usb->text(3), QStringLiteral("FTDI"));
    EXPECT_EQ(usb->text(4), QStringLiteral("FT232R USB UART"));
    EXPECT_EQ(usb->text(5), QStringLiteral("A1B2"));
    EXPECT_TRUE(usb->text(6).isEmpty());
    EXPECT_EQ(list->topLevelItem(0)->text(6), QStringLiteral("system console, never opened"));
    // Each COM offers the devices by their stable names where they have one.
    auto* com3 = Find<QComboBox>(dialog, QStringLiteral("PortDevice3"));
    ASSERT_NE(com3, nullptr);
    EXPECT_NE(com3->findText(QString::fromStdString(catalog.Entries[1].StableName)), -1);
    EXPECT_NE(com3->findText(consoleNode), -1);
}

TEST_F(PortDlgTest, OkWritesOnlyWhatDiffersFromTheDefaultsAndKeepsTheRestOfTheFile)
{
    // One key for each rule: COM1 names its default and is dropped, COM2 names an absent device
    // and stays, COM9 has no row in the dialog and stays, and COM5Reconnect goes once the box is
    // ticked again. The comment and the other sections must come through untouched.
    WriteIni("; my settings\r\n[Sessions]\r\nnoname=1\r\n[Ports]\r\nCOM1=/dev/ttyS0\r\n"
             "COM2=/dev/serial/by-id/usb-unplugged-adapter\r\nCOM9=/dev/ttyUSB7\r\n"
             "COM5Reconnect=False\r\n[noname]\r\nPort1=2\r\n");
    TPortDlg dialog(catalog, &watcher);
    dialog.Load(ini);
    auto* com2 = Find<QComboBox>(dialog, QStringLiteral("PortDevice2"));
    EXPECT_EQ(com2->currentText(), QStringLiteral("/dev/serial/by-id/usb-unplugged-adapter"));
    EXPECT_TRUE(Find<QLabel>(dialog, QStringLiteral("PortNote2"))->text().startsWith(QStringLiteral("missing")));
    EXPECT_FALSE(Find<QCheckBox>(dialog, QStringLiteral("PortReconnect5"))->isChecked());
    // No key in the file means ticked, so only an unticked box needs to be stored.
    EXPECT_TRUE(Find<QCheckBox>(dialog, QStringLiteral("PortReconnect4"))->isChecked());

    const QString stable = QString::fromStdString(catalog.Entries[1].StableName);
    Find<QComboBox>(dialog, QStringLiteral("PortDevice3"))->setEditText(stable);
    // This is COM4's default, so no COM4 line may appear in the result.
    Find<QComboBox>(dialog, QStringLiteral("PortDevice4"))->setEditText(QStringLiteral("/dev/ttyS3"));
    // The blanks around the text must be gone from the saved value.
    Find<QComboBox>(dialog, QStringLiteral("PortDevice7"))->setEditText(QStringLiteral(" null-modem:COM8 "));
    Find<QComboBox>(dialog, QStringLiteral("PortDevice8"))->setEditText(QStringLiteral("null-modem:COM7"));
    Find<QCheckBox>(dialog, QStringLiteral("PortReconnect5"))->setChecked(true);
    Find<QCheckBox>(dialog, QStringLiteral("PortReconnect6"))->setChecked(false);
    EXPECT_TRUE(Find<QLabel>(dialog, QStringLiteral("PortNote3"))->text().contains(QStringLiteral("ftdi_sio")));
    dialog.Save(ini);

    // Kept keys hold their old places and new ones follow at the end of the section in COM order:
    // COM3, COM6Reconnect, COM7, COM8, all before [noname].
    const QByteArray expected = "; my settings\r\n[Sessions]\r\nnoname=1\r\n[Ports]\r\n"
                                "COM2=/dev/serial/by-id/usb-unplugged-adapter\r\nCOM9=/dev/ttyUSB7\r\n"
                                "COM3="
                                + stable.toUtf8()
                                + "\r\nCOM6Reconnect=False\r\n"
                                  "COM7=null-modem:COM8\r\nCOM8=null-modem:COM7\r\n[noname]\r\nPort1=2\r\n";
    EXPECT_EQ(ReadIni(), expected);

    // Saving again without changes rewrites nothing.
    TPortDlg again(catalog, &watcher);
    // Loading what was just saved also proves that the written form reads back to the same table.
    again.Load(ini);
    again.Save(ini);
    EXPECT_EQ(ReadIni(), expected);
}

// Low latency per COM: offered where the row names a device path, kept as
// COMnLowLatency=True beside the mapping, the key dropped when it is off.
TEST_F(PortDlgTest, LowLatencyIsOfferedForDevicePathsAndKeptBesideTheMapping)
{
    // COM1 starts with the option on, COM2 is a kind that cannot have it, and COM3 and COM4 stay
    // on their default device paths.
    WriteIni("[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM1LowLatency=True\r\nCOM2=pty\r\n");
    TPortDlg dialog(catalog, &watcher);
    dialog.Load(ini);
    auto* first = Find<QCheckBox>(dialog, QStringLiteral("PortLowLatency1"));
    auto* second = Find<QCheckBox>(dialog, QStringLiteral("PortLowLatency2"));
    auto* third = Find<QCheckBox>(dialog, QStringLiteral("PortLowLatency3"));
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isEnabled());   // a pseudo-terminal the program makes
    EXPECT_TRUE(third->isEnabled());     // the default /dev/ttyS2
    EXPECT_FALSE(third->isChecked());

    third->setChecked(true);
    first->setChecked(false);
    // Wanted on a row that then names a network port: not asked there.
    auto* fourth = Find<QCheckBox>(dialog, QStringLiteral("PortLowLatency4"));
    // Ticked while the row still names its default device path; the address typed next must both
    // grey the box and clear it.
    fourth->setChecked(true);
    Find<QComboBox>(dialog, QStringLiteral("PortDevice4"))->setEditText(QStringLiteral("tcp://127.0.0.1:4001"));
    EXPECT_FALSE(fourth->isEnabled());
    EXPECT_FALSE(fourth->isChecked());
    dialog.Save(ini);
    // COM3LowLatency stands without a COM3 line, because the device is still the default and each
    // key is judged on its own.
    EXPECT_EQ(ReadIni(), "[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM2=pty\r\nCOM3LowLatency=True\r\n"
                         "COM4=tcp://127.0.0.1:4001\r\n");
    // The map counts from zero: map[0] is COM1, map[2] is COM3.
    const TPortMap map = LoadPortMap(ini);
    EXPECT_FALSE(map[0].LowLatency);
    EXPECT_TRUE(map[2].LowLatency);
    EXPECT_FALSE(map[3].LowLatency);
}

// RS-485 per COM through its button: the settings chosen are kept beside
// the mapping; a cancel changes nothing; a text the dialog cannot read is
// kept as it is until the user sets new settings.
TEST_F(PortDlgTest, Rs485SettingsAreChosenPerComAndKeptBesideTheMapping)
{
    // "later" is not a number, which makes the whole RS-485 text unreadable for the dialog.
    WriteIni("[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM1RS485=on,delay-before=later\r\n");
    TPortDlg dialog(catalog, &watcher);
    dialog.Load(ini);
    // The asker captures these by reference, so changing answer between clicks decides what the
    // next click gets.
    QString askedFor;
    TRs485Settings started;
    std::optional<TRs485Settings> answer;
    // Takes the place of the modal RS-485 dialog. An empty optional stands for Cancel, a value for
    // OK.
    dialog.SetRs485Asker([&](const QString& port, const TRs485Settings& start) {
        askedFor = port;
        started = start;
        return answer;
    });
    auto* first = Find<QPushButton>(dialog, QStringLiteral("PortRs485Btn1"));
    auto* second = Find<QPushButton>(dialog, QStringLiteral("PortRs485Btn2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), QStringLiteral("cannot be read..."));
    EXPECT_EQ(second->text(), QStringLiteral("as the driver has it..."));

    first->click();   // cancelled
    EXPECT_EQ(askedFor, QStringLiteral("COM1"));
    // Settings that cannot be read are not passed on in part; the asker starts from the defaults.
    EXPECT_EQ(started, TRs485Settings{});
    // In the order of the saved text below: on, RTS low while sending, RTS high after, 10 before,
    // 20 after, no receiving during sending.
    answer = TRs485Settings{true, false, true, 10, 20, false};
    second->click();
    EXPECT_EQ(second->text(), QStringLiteral("on..."));
    dialog.Save(ini);
    // COM1 was only cancelled, so its unreadable text is written back letter for letter.
    EXPECT_EQ(ReadIni(), "[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM1RS485=on,delay-before=later\r\n"
                         "COM2RS485=on,rts-on-send=low,rts-after-send=high,delay-before=10,delay-after=20,"
                         "rx-during-tx=off\r\n");

    // Started from what is stored; off is kept as off.
    second->click();
    EXPECT_EQ(started, *answer);
    // Default settings mean an explicit "off", which differs from having no key, shown as "as the
    // driver has it...".
    answer = TRs485Settings{};
    first->click();
    EXPECT_EQ(first->text(), QStringLiteral("off..."));
    dialog.Save(ini);
    const TPortMap map = LoadPortMap(ini);
    EXPECT_EQ(map[0].Rs485, QStringLiteral("off"));
}

// The RS-485 dialog gives what its controls hold; the mode off greys the rest.
TEST(Rs485Dlg, GivesTheSettingsItsControlsHold)
{
    const TRs485Settings start{true, true, false, 4, 0, false};
    TRs485Dlg dialog(QStringLiteral("COM3"), start);
    EXPECT_EQ(dialog.Settings(), start);
    // Index 0 is high and index 1 is low, so these two lines turn both levels round from what
    // start held.
    dialog.findChild<QComboBox*>(QStringLiteral("RtsOnSend"))->setCurrentIndex(1);
    dialog.findChild<QComboBox*>(QStringLiteral("RtsAfterSend"))->setCurrentIndex(0);
    auto* before = dialog.findChild<QSpinBox*>(QStringLiteral("DelayBefore"));
    // The spin box clamps to its maximum, so Settings() must give kMaxRs485DelayMs and not 500.
    before->setValue(500);   // beyond what the kernel takes
    dialog.findChild<QSpinBox*>(QStringLiteral("DelayAfter"))->setValue(9);
    dialog.findChild<QCheckBox*>(QStringLiteral("RxDuringTx"))->setChecked(true);
    EXPECT_EQ(dialog.Settings(), (TRs485Settings{true, false, true, kMaxRs485DelayMs, 9, true}));
    dialog.findChild<QCheckBox*>(QStringLiteral("Rs485Enabled"))->setChecked(false);
    EXPECT_FALSE(before->isEnabled());
    EXPECT_FALSE(dialog.Settings().Enabled);
}

TEST_F(PortDlgTest, NotesSayWhatEachMappingIs)
{
    // No Load here: the rows hold their defaults until a case types over them.
    TPortDlg dialog(catalog, &watcher);
    struct Case {
        QString typed;
        QString note;
    };
    // Every kind of mapping in turn. The null-modem case expects the complaint about COM8 because
    // row 8 still has its default, and the last address is malformed because it lacks a port.
    const Case cases[] = {
        {usbNode, QStringLiteral("ttyUSB0, ftdi_sio, FTDI, FT232R USB UART, A1B2")},
        {consoleNode, QStringLiteral("ttyS0, serial; the system console, never opened")},
        {dir.filePath(QStringLiteral("ttyACM9")), QStringLiteral("missing (not present now)")},
        {QStringLiteral("null-modem:COM8"),
         QStringLiteral("linked inside the program to COM8; COM8 must be null-modem:COM1 too")},
        {QStringLiteral("pty"), QStringLiteral("a pseudo-terminal the program makes at connect")},
        {QStringLiteral("rfc2217://lab-pi.local:2001"),
         QStringLiteral("serial port of the RFC 2217 server at lab-pi.local, port 2001")},
        {QStringLiteral("tcp://[::1]:4001"), QStringLiteral("raw TCP stream to ::1, port 4001")},
        {QStringLiteral("rfc2217://lab-pi.local"),
         QStringLiteral("malformed network address; expected rfc2217://host:port")},
    };
    auto* device = Find<QComboBox>(dialog, QStringLiteral("PortDevice1"));
    auto* note = Find<QLabel>(dialog, QStringLiteral("PortNote1"));
    for (const Case& c : cases) {
        // The note has to change within this call, since no events are processed before it is
        // read.
        device->setEditText(c.typed);
        EXPECT_EQ(note->text(), c.note) << c.typed.toStdString();
    }
    // Once the partner names COM1 back, the link is whole.
    device->setEditText(QStringLiteral("null-modem:COM8"));
    // An edit in row 8 must refresh the note of row 1 as well, because each half of a link is
    // judged by the other.
    Find<QComboBox>(dialog, QStringLiteral("PortDevice8"))->setEditText(QStringLiteral("null-modem:COM1"));
    EXPECT_EQ(note->text(), QStringLiteral("linked inside the program to COM8"));
    EXPECT_EQ(Find<QLabel>(dialog, QStringLiteral("PortNote8"))->text(),
              QStringLiteral("linked inside the program to COM1"));
}

// "reconnect when it returns" is offered only where the row names a device
// path (its default included); what the user chose stays for the next
// device path and is saved as it was. Every note shows whole.
TEST_F(PortDlgTest, ReconnectIsOfferedOnlyForDevicePathsAndNotesShowWhole)
{
    // Row 1 keeps this stored False for the check at the end, while row 2, with no key, starts
    // ticked for the cases.
    WriteIni("[Ports]\r\nCOM1Reconnect=False\r\n");
    TPortDlg dialog(catalog, &watcher);
    dialog.Load(ini);
    // The notes are measured below, so the dialog needs a real size and layout.
    dialog.show();
    struct Case {
        QString typed;
        bool offered;
    };
    // An empty text counts as the row's default device path, so the box stays offered there.
    const Case cases[] = {
        {QString(), true}, // the default, /dev/ttyS0
        {usbNode, true},
        {QStringLiteral("/dev/serial/by-id/usb-unplugged-adapter"), true},
        {QStringLiteral("pty"), false},
        {QStringLiteral("null-modem:COM8"), false},
        {QStringLiteral("tcp://[::1]:4001"), false},
        {QStringLiteral("rfc2217://a-rather-long-server-name.lab.example.org:2001"), false},
    };
    auto* device = Find<QComboBox>(dialog, QStringLiteral("PortDevice2"));
    auto* reconnect = Find<QCheckBox>(dialog, QStringLiteral("PortReconnect2"));
    auto* note = Find<QLabel>(dialog, QStringLiteral("PortNote2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        device->setEditText(c.typed);
        EXPECT_EQ(reconnect->isEnabled(), c.offered);
        EXPECT_EQ(reconnect->isChecked(), c.offered) << "ticked where offered, never elsewhere";
        // Let the pending layout work run, then force the layout, so the label has the size for
        // the new text before it is measured.
        QApplication::processEvents();
        dialog.layout()->activate();
        const QRect room = note->contentsRect();
        // Wraps the text at the label's width. The result grows beyond room when there are too
        // many lines or when one unbreakable word, such as a long host name, is too wide.
        const QRect needed = note->fontMetrics().boundingRect(room, Qt::TextWordWrap, note->text());
        EXPECT_LE(needed.width(), room.width()) << note->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << note->text().toStdString();
    }
    // The user's choice on a device path survives a detour through pty.
    device->setEditText(usbNode);
    // click() emits clicked() as a user's press does, which setChecked() would not.
    reconnect->click();
    EXPECT_FALSE(reconnect->isChecked());
    device->setEditText(QStringLiteral("pty"));
    device->setEditText(usbNode);
    EXPECT_FALSE(reconnect->isChecked());
    // A row of another kind keeps what the table had.
    auto* first = Find<QCheckBox>(dialog, QStringLiteral("PortReconnect1"));
    EXPECT_FALSE(first->isChecked());
    Find<QComboBox>(dialog, QStringLiteral("PortDevice1"))->setEditText(QStringLiteral("pty"));
    EXPECT_FALSE(first->isEnabled());
    // COM1 is now a greyed pty row but still reports the stored False, COM2 the user's choice, and
    // COM3 the untouched default.
    const TPortMap map = dialog.Map();
    EXPECT_FALSE(map[0].Reconnect);
    EXPECT_FALSE(map[1].Reconnect);
    EXPECT_TRUE(map[2].Reconnect);
}

TEST_F(PortDlgTest, ListFollowsPluggingAndKeepsWhatTheRowsHold)
{
    TPortDlg dialog(catalog, &watcher);
    auto* com1 = Find<QComboBox>(dialog, QStringLiteral("PortDevice1"));
    com1->setEditText(QStringLiteral("/dev/ttyACM0"));
    TPortEntry acm;
    // This node lies in the temporary directory, so it is a different path from the /dev/ttyACM0
    // typed into row 1.
    acm.DevicePath = MakeNode(QStringLiteral("ttyACM0")).toStdString();
    acm.KernelName = "ttyACM0";
    acm.Driver = "cdc_acm";
    catalog.Entries.push_back(acm);
    // The changed catalog is read again only on this signal.
    watcher.Raise();
    auto* list = Find<QTreeWidget>(dialog, QStringLiteral("DeviceList"));
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_NE(com1->findText(QString::fromStdString(acm.DevicePath)), -1);
    // Refilling the choices of an editable combo box can replace its text; what was typed must
    // survive.
    EXPECT_EQ(com1->currentText(), QStringLiteral("/dev/ttyACM0"));

    catalog.Entries.clear();
    watcher.Raise();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST(PortDlgWindow, FileMenuItemOpensTheDialogAndThePortHintFollowsTheNewTable)
{
    QTemporaryDir dir;
    TTermMain window;
    // Set before anything is saved, so that the window writes to the temporary file.
    const QString iniPath = dir.filePath(QStringLiteral("Zandrel.ini"));
    window.IniEditor().SetFileName(iniPath);
    TSerForm ports;
    window.AttachPorts(ports);
    window.SetPortSystem(std::make_unique<TFakePortCatalog>(), std::make_unique<TFakePortWatcher>());
    QComboBox* portCombo = window.Channel(2).Controls().PortCombo;
    // Index 2 is COM3. The change handler is called directly to bring the hint up to date.
    portCombo->setCurrentIndex(2);
    window.Channel(2).PortComboChange();
    EXPECT_EQ(ShortHintOf(portCombo), QStringLiteral("select the desired\rComPort (1..8)\rCOM3 = /dev/ttyS2"));

    bool answered = false;
    // Queued before the menu item is triggered, because trigger() does not return while the modal
    // dialog is open. The dialog's own event loop runs this, and the click on OK ends that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TPortDlg*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda; answered then stays false and the check after
        // trigger() fails too.
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox*>(QStringLiteral("PortDevice3"))->setEditText(QStringLiteral("/dev/ttyUSB4"));
        dialog->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        answered = true;
    });
    window.portsItem->trigger();
    EXPECT_TRUE(answered);
    EXPECT_EQ(window.IniEditor().ReadStr(QStringLiteral("Ports"), QStringLiteral("COM3"), QString()),
              QStringLiteral("/dev/ttyUSB4"));
    // PortComboChange is not called again, so accepting the dialog must itself refresh the hint.
    EXPECT_EQ(ShortHintOf(portCombo), QStringLiteral("select the desired\rComPort (1..8)\rCOM3 = /dev/ttyUSB4"));
}

}
