// The session file as an installed program meets it: a program folder the
// user cannot write, a new HOME, a per-user folder someone else planted.
// Every write (the port table, a deletion, a save) makes the per-user folder
// when needed, and a write that cannot be made shows the message of a failed
// save; a refused folder is neither read nor written.
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/ZandrelWindows.h"
#include "app/controls/LatchButton.h"
#include "app/sessions/DLGSelect.h"
#include "kit/Korvanemisc.h"
#include "serial/FSerPort.h"
#include "serial/ProgramIni.h"
#include "tests/support/FakePorts.h"
#include "tests/support/MessageBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

constexpr uid_t kOtherUser = 65534;

std::string FileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

class SessionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        programFolder_ = root_ + "/usr/bin/";
        home_ = root_ + "/home/lab";
        ASSERT_EQ(::mkdir((root_ + "/home").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
        window_.SetPortSystem(std::make_unique<TFakePortCatalog>(), std::make_unique<TFakePortWatcher>());
    }

    // The places of an installed program in the temporary root: its folder
    // neither holds the file nor may be written, HOME is home_.
    TIniPlaces InstalledPlaces()
    {
        return TIniPlaces{
            programFolder_,
            [](const std::string&) { return false; },
            [](const std::string&) { return false; },
            [](const std::string&) { return true; },
            [this](const char* name) -> const char* {
                return std::string(name) == "HOME" ? home_.c_str() : nullptr;
            },
            [] { return std::string(); },
        };
    }

    void UseInstalledProgramIni() { window_.SetProgramIni(CheckedProgramIni(InstalledPlaces())); }

    // File > Ports..., device typed for COM index + 1, OK.
    void MapPortInDialog(int index, const QString& device)
    {
        bool answered = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* row = dialog->findChild<QComboBox*>(QStringLiteral("PortDevice") + QString::number(index + 1));
            ASSERT_NE(row, nullptr);
            row->setEditText(device);
            dialog->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            answered = true;
        });
        window_.portsItem->trigger();
        EXPECT_TRUE(answered);
    }

    bool Connect(int channel, int portIndex)
    {
        const ChannelControls& c = window_.Channel(channel).Controls();
        c.PortCombo->setCurrentIndex(portIndex);
        window_.Channel(channel).PortComboChange();
        c.ComPortBtn->click();
        return window_.Channel(channel).Connected();
    }

    std::string PerUserFile() const { return home_ + "/.config/zandrel/Zandrel.ini"; }

    // ~/.config/zandrel as a link to a folder of another user that anybody
    // may write, holding a port table of theirs.
    std::string PlantForeignFolder()
    {
        const std::string foreign = root_ + "/theirs";
        EXPECT_EQ(::mkdir(foreign.c_str(), 0777), 0);
        ::chmod(foreign.c_str(), 0777);
        QFile table(QString::fromStdString(foreign + "/Zandrel.ini"));
        EXPECT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("[Sessions]\nlab= \n[Ports]\nCOM7=null-modem:COM8\nCOM8=null-modem:COM7\n");
        table.close();
        EXPECT_EQ(::chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
        EXPECT_EQ(::mkdir((home_ + "/.config").c_str(), 0700), 0);
        EXPECT_EQ(::symlink(foreign.c_str(), (home_ + "/.config/zandrel").c_str()), 0);
        return foreign;
    }

    QTemporaryDir dir_;
    std::string root_;
    std::string programFolder_;
    std::string home_;
    // The program's windows as the program entry makes them (the main window
    // shown, the session dialogs wired to it).
    ZandrelWindows windows_;
    TTermMain& window_ = windows_.Main();
};

TEST_F(SessionFile, TheFirstPortTableOfAnInstalledProgramInANewHomeIsWrittenAndUsed)
{
    UseInstalledProgramIni();
    ASSERT_EQ(window_.ProgramIniChoice().Path, PerUserFile());
    ASSERT_FALSE(Exists(home_ + "/.config"));

    MapPortInDialog(6, QStringLiteral("null-modem:COM8"));
    MapPortInDialog(7, QStringLiteral("null-modem:COM7"));
    EXPECT_EQ(FileText(PerUserFile()), "[Ports]\nCOM7=null-modem:COM8\nCOM8=null-modem:COM7\n");
    struct stat st {};
    ASSERT_EQ(::stat((home_ + "/.config/zandrel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(Exists(programFolder_ + "Zandrel.ini"));

    // The next connect uses the table.
    EXPECT_TRUE(Connect(1, 6));
    EXPECT_TRUE(Connect(2, 7));
}

// Every kind of write shows the message of a failed save, naming what was
// not written, the file and the reason.
struct FailedWriteCase {
    const char* title;
    std::function<void(TTermMain& window)> write;
    const char* what;
};

void PrintTo(const FailedWriteCase& c, std::ostream* out)
{
    *out << c.title;
}

class FailedWrite : public SessionFile, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, ShowsTheMessageOfAFailedSave)
{
    const FailedWriteCase& c = GetParam();
    // A folder that cannot be made: a file stands where ~/.config goes.
    QFile blocker(QString::fromStdString(home_ + "/.config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UseInstalledProgramIni();
    const SeenBoxes seen = DismissBoxesDuring([&] { c.write(window_); }, &window_);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    const QString text = seen.text;
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.what))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString("\"" + PerUserFile() + "\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(home_ + "/.config/zandrel cannot be made: Not a directory")))
        << text.toStdString();
}

void DeleteSessionInDialog(TTermMain&)
{
    // The list shows what the file holds; with no file, put one name in.
    SelSession->SessionList->addItem(QStringLiteral("lab"));
    SelSession->SessionList->setCurrentRow(0);
    SelSession->DelBtnClick();
}

const FailedWriteCase kFailedWrites[] = {
    {"the port table",
     [](TTermMain& w) {
         bool answered = false;
         QTimer::singleShot(0, [&] {
             QWidget* dialog = QApplication::activeModalWidget();
             ASSERT_NE(dialog, nullptr);
             dialog->findChild<QComboBox*>(QStringLiteral("PortDevice1"))->setEditText(QStringLiteral("pty"));
             dialog->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
             answered = true;
         });
         w.portsItem->trigger();
         EXPECT_TRUE(answered);
     },
     "The port table could not be saved to"},
    {"a session save", [](TTermMain& w) { w.SaveSession(); }, "The session \"noname\" could not be saved to"},
    {"a deletion", DeleteSessionInDialog, "The session \"lab\" could not be deleted from"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailedWrite, ::testing::ValuesIn(kFailedWrites));

// A per-user folder that another user controls is not used: its port table
// is not read, nothing is written there, and a write names the folder.
TEST_F(SessionFile, AFolderAnotherUserControlsIsNeitherReadNorWritten)
{
    const std::string foreign = PlantForeignFolder();
    const std::string before = FileText(foreign + "/Zandrel.ini");
    UseInstalledProgramIni();
    const std::string folder = home_ + "/.config/zandrel";
    EXPECT_NE(window_.ProgramIniChoice().Refusal.find(folder + " is a symbolic link"), std::string::npos)
        << window_.ProgramIniChoice().Refusal;
    EXPECT_EQ(window_.IniEditor().ReadStr(QStringLiteral("Ports"), QStringLiteral("COM7"), QString()), QString());
    EXPECT_FALSE(Connect(1, 6)) << "COM7 is not the planted null-modem";

    const SeenBoxes seen = DismissBoxesDuring([&] { window_.SaveSession(); }, &window_);
    EXPECT_EQ(seen.count, 1);
    EXPECT_TRUE(seen.text.contains(QString::fromStdString(folder + " is a symbolic link")))
        << seen.text.toStdString();
    EXPECT_EQ(FileText(foreign + "/Zandrel.ini"), before);
    EXPECT_EQ(
        QDir(QString::fromStdString(foreign)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("Zandrel.ini")})
        << "no temporary file either";
}

} // namespace
