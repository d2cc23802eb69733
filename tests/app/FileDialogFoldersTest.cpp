// Every file dialog of the window opens in the folder last used for its kind
// of file: the one kept in the session file at the start, then the one chosen
// in this run, which the close keeps for the next. The dialogs are the real
// ones, answered as a user would.
#include "tests/app/ChannelRig.h"

#include "app/find/EditMenu.h"
#include "app/monitor/MonitorMenu.h"
#include "app/monitor/MonitorWindow.h"
#include "app/print/ReceivedPrint.h"
#include "app/recording/LogDlg.h"
#include "app/recording/RecordingMenu.h"
#include "app/send/SendMenu.h"
#include "platform/display/LineDisplay.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>

namespace {

// Runs action while a 1 ms timer hands each modal widget in front to answer.
void AnswerModalsDuring(const std::function<void()>& action, const std::function<void(QWidget*)>& answer)
{
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
    });
    timer.start();
    action();
    timer.stop();
}

// The folder a file dialog opened in; it then takes file.
struct FileDialogAnswer {
    QString file;
    QString openedIn;
    int dialogs = 0;

    bool Take(QWidget* modal)
    {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        ++dialogs;
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept"); // as the dialog's own button does
        return true;
    }
};

// Opens kind's dialog in the window as the user would and answers it with
// the file; gives the folder the dialog opened in (empty: no dialog).
using OpenDialog = std::function<QString(ChannelRig& rig, const QString& file)>;

QString Capture(ChannelRig& rig, const QString& file)
{
    FileDialogAnswer answer{file, {}, 0};
    AnswerModalsDuring([&] { rig.window->RecordingMenu().CaptureItem->trigger(); },
                       [&](QWidget* modal) { answer.Take(modal); });
    EXPECT_EQ(answer.dialogs, 1);
    rig.window->Recording().StopCapture();
    return answer.openedIn;
}

QString OpenCapture(ChannelRig& rig, const QString& file)
{
    // Only its folder matters here: the file is no capture, which is told.
    QFile made(file);
    EXPECT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    QString told;
    rig.window->MonitorMenu().SetMessageStep([&](const QString& message) { told = message; });
    FileDialogAnswer answer{file, {}, 0};
    AnswerModalsDuring([&] { rig.window->MonitorMenu().OpenCaptureItem->trigger(); },
                       [&](QWidget* modal) { answer.Take(modal); });
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_FALSE(told.isEmpty());
    return answer.openedIn;
}

// The log dialog's "..." with no file named yet, then OK.
QString Log(ChannelRig& rig, const QString& file)
{
    FileDialogAnswer answer{file, {}, 0};
    bool browsed = false;
    AnswerModalsDuring([&] { rig.window->RecordingMenu().LogItem[1]->trigger(); },
                       [&](QWidget* modal) {
                           if (answer.Take(modal))
                               return;
                           auto* log = qobject_cast<TLogDlg*>(modal);
                           if (!log)
                               return;
                           if (!browsed) {
                               browsed = true;
                               log->FileEdit->clear();
                               QTimer::singleShot(0, log->BrowseBtn, &QToolButton::click);
                           } else if (answer.dialogs == 1) {
                               QTimer::singleShot(0, log->OKBtn, &QPushButton::click);
                           }
                       });
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_TRUE(rig.window->Recording().Logging(2));
    rig.window->Recording().StopLog(2);
    return answer.openedIn;
}

QString SaveRowsAsText(ChannelRig& rig, const QString& file)
{
    rig.window->MonitorMenu().MonitorItemClick();
    TMonitorWindow* monitor = rig.window->MonitorMenu().Window();
    EXPECT_NE(monitor, nullptr);
    if (!monitor)
        return {};
    FileDialogAnswer answer{file, {}, 0};
    AnswerModalsDuring([&] { monitor->SaveButton->click(); }, [&](QWidget* modal) { answer.Take(modal); });
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_TRUE(QFile::exists(file));
    monitor->close();
    return answer.openedIn;
}

// The print dialog's file field, then a print to that file.
QString PrintToFile(ChannelRig& rig, const QString& file)
{
    rig.Controls(1).OutPutList->Lines().Add("line");
    QString field;
    rig.window->SetPrintDialogStep([&] {
        auto* edit = rig.window->PrintDialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            field = edit->text();
        rig.window->Printer().setOutputFormat(QPrinter::PdfFormat);
        rig.window->Printer().setOutputFileName(file);
        return true;
    });
    rig.Controls(1).PrnBtn->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.window->Print().Running(); }, 20000));
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(QFile::exists(file));
    return QFileInfo(field).absolutePath();
}

// "Send file..." on a connected channel; the pacing dialog is then cancelled.
QString SendFile(ChannelRig& rig, const QString& file)
{
    QFile made(file);
    EXPECT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("x");
    made.close();
    if (!rig.Channel(1).Connected())
        rig.Connect(1);
    EXPECT_TRUE(rig.Channel(1).Connected());
    QString paced;
    rig.window->SendMenu().SetPacingStep([&](const QString& chosen) {
        paced = chosen;
        return std::optional<TRawPacing>();
    });
    FileDialogAnswer answer{file, {}, 0};
    // The item itself is enabled when its menu opens.
    AnswerModalsDuring([&] { rig.window->SendMenu().SendFileItemClick(1); },
                       [&](QWidget* modal) { answer.Take(modal); });
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_EQ(paced.toStdString(), file.toStdString());
    return answer.openedIn;
}

// Edit > "Save selection as..." with the receive display's text selected.
QString SaveSelection(ChannelRig& rig, const QString& file)
{
    const std::string received = "saved line\r\n";
    rig.Channel(1).Data().AppendReceived(reinterpret_cast<const std::uint8_t*>(received.data()), received.size());
    rig.Controls(1).OutPutList->SelectAll();
    FileDialogAnswer answer{file, {}, 0};
    AnswerModalsDuring([&] { rig.window->EditMenu().SaveSelectionItem(1)->trigger(); },
                       [&](QWidget* modal) { answer.Take(modal); });
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 20000)) << "the selection is saved";
    return answer.openedIn;
}

struct FolderCase {
    const char* kind;
    const char* key; // in [Options]
    OpenDialog open;
    const char* fileName;
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.kind;
}

class FileDialogFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FileDialogFolders, OpenInTheKindsLastFolderKeptAcrossRuns)
{
    const FolderCase& c = GetParam();
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    const QString kept = QDir(folders.path()).filePath(QStringLiteral("kept"));
    const QString chosen = QDir(folders.path()).filePath(QStringLiteral("chosen folder"));
    ASSERT_TRUE(QDir().mkpath(kept));
    ASSERT_TRUE(QDir().mkpath(chosen));
    QString iniPath;
    {
        ChannelRig rig;
        iniPath = rig.window->IniEditor().IniFilePath();
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QByteArray("[Options]\n") + c.key + '=' + kept.toUtf8() + '\n');
        ini.close();
        rig.ShowAndPaint();
        EXPECT_EQ(c.open(rig, QDir(chosen).filePath(QLatin1String(c.fileName))).toStdString(), kept.toStdString())
            << "the kept folder";
        EXPECT_EQ(
            c.open(rig, QDir(chosen).filePath(QStringLiteral("2") + QLatin1String(c.fileName))).toStdString(),
            chosen.toStdString())
            << "the folder chosen in this run";
        EXPECT_TRUE(rig.window->close());
        QFile saved(iniPath);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        EXPECT_TRUE(text.contains(QByteArray(c.key) + '=' + chosen.toUtf8())) << text.toStdString();
        // The folders are the program's: its other kinds are not written.
        EXPECT_EQ(text.count("Folder="), 1) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, FileDialogFolders,
                         ::testing::Values(FolderCase{"Capture", "CaptureFolder", Capture, "c.pcapng"},
                                           FolderCase{"OpenCapture", "CaptureFolder", OpenCapture, "o.pcapng"},
                                           FolderCase{"Log", "LogFolder", Log, "chan2.log"},
                                           FolderCase{"SaveAsText", "TextFolder", SaveRowsAsText, "rows.txt"},
                                           FolderCase{"PrintToFile", "PrintFolder", PrintToFile, "out.pdf"},
                                           FolderCase{"SendFile", "SendFolder", SendFile, "send.bin"},
                                           FolderCase{"SaveSelection", "SelectionFolder", SaveSelection,
                                                      "sel.txt"}),
                         [](const ::testing::TestParamInfo<FolderCase>& param) { return param.param.kind; });

// Captures are one kind: written by "Capture...", read by "Open capture...".
TEST(FileDialogFoldersShared, ACaptureIsOpenedFromTheFolderItWasWrittenIn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ChannelRig rig;
    rig.ShowAndPaint();
    static_cast<void>(Capture(rig, QDir(folder.path()).filePath(QStringLiteral("c.pcapng"))));
    EXPECT_EQ(OpenCapture(rig, QDir(folder.path()).filePath(QStringLiteral("o.pcapng"))).toStdString(),
              folder.path().toStdString());
}

} // namespace
