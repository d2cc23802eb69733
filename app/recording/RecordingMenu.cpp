/*
 * Turns clicks on the recording items into calls on TRecording. A click stops what runs, or else
 * follows one path: ask for a file, confirm a link, remember the choice, start, and show the
 * message if the start failed. The clicks do not set the captions themselves; these follow
 * TRecording's OnChanged. What the user is asked or told goes through a step function when one is
 * set, and through a dialog or box otherwise.
 */
#include "app/recording/RecordingMenu.h"

#include "app/controls/EventBoundary.h"
#include "app/controls/FileFolders.h"
#include "app/recording/ChosenLink.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

// Takes over recording's OnChanged and OnStopped; each holds one function, so a handler set
// earlier is replaced. The object is a child of menu and is deleted with it; recording and folders
// are held by reference and must outlive it.
TRecordingMenu::TRecordingMenu(QMenu& menu, TRecording& recording, QWidget* window, FileFolders& folders)
    : QObject(&menu)
    , recording_(recording)
    , window_(window)
    , folders_(folders)
{
    setObjectName(QStringLiteral("RecordingMenu"));
    menu.addSeparator();
    CaptureItem = menu.addAction(QStringLiteral("&Capture..."));
    CaptureItem->setObjectName(QStringLiteral("CaptureItem"));
    connect(CaptureItem, &QAction::triggered, this, ReportingErrors([this] { CaptureItemClick(); }));
    // Channels count from 1 and the array from 0, so channel 2 sits in LogItem[1]. The lambda
    // copies channel, because the loop variable is gone by the time of a click.
    for (int channel = 1; channel <= 2; ++channel) {
        QAction* item = menu.addAction(QString());
        item->setObjectName(QStringLiteral("LogItem%1").arg(channel));
        connect(item, &QAction::triggered, this, ReportingErrors([this, channel] { LogItemClick(channel); }));
        LogItem[channel - 1] = item;
    }
    recording_.OnChanged = [this] { UpdateCaptions(); };
    recording_.OnStopped = [this](const QString& message) { Tell(message); };
    // The log items were added without text and get their first captions here.
    UpdateCaptions();
}

void TRecordingMenu::UpdateCaptions()
{
    // Each item keeps its access key in both captions.
    CaptureItem->setText(recording_.Capturing() ? QStringLiteral("Stop &capture") : QStringLiteral("&Capture..."));
    for (int channel = 1; channel <= 2; ++channel) {
        LogItem[channel - 1]->setText(recording_.Logging(channel)
                                          ? QStringLiteral("Stop log channel &%1").arg(channel)
                                          : QStringLiteral("Log channel &%1...").arg(channel));
    }
}

void TRecordingMenu::CaptureItemClick()
{
    if (recording_.Capturing()) {
        recording_.StopCapture();
        return;
    }
    // A cancelled dialog gives an empty path, which ConfirmedPath hands back as it is, so one test
    // covers both a cancel and a declined link.
    const QString path = ConfirmedPath(AskCaptureFile(), QStringLiteral("the capture"));
    if (path.isEmpty())
        return;
    // Gets the confirmed path, so after an accepted link it is the target that counts, and gets it
    // before the start, so a failed start does not undo it.
    folders_.Chose(FileKind::Capture, path);
    const QString error = recording_.StartCapture(path);
    if (!error.isEmpty())
        Tell(error);
}

void TRecordingMenu::LogItemClick(int channel)
{
    if (recording_.Logging(channel)) {
        recording_.StopLog(channel);
        return;
    }
    std::optional<TLogChoice> choice = AskLog(channel);
    if (!choice || choice->Path.isEmpty())
        return;
    choice->Path = ConfirmedPath(choice->Path, QStringLiteral("the log of channel %1").arg(channel));
    if (choice->Path.isEmpty())
        return;
    // Stored only once the path is confirmed: a cancel or a declined link leaves the earlier
    // choice for the next dialog, while a failed start keeps the new one.
    lastLog_[channel - 1] = *choice;
    folders_.Chose(FileKind::Log, choice->Path);
    const QString error = recording_.StartLog(channel, choice->Path, choice->Format, choice->Mode);
    if (!error.isEmpty())
        Tell(error);
}

QString TRecordingMenu::AskCaptureFile()
{
    if (captureFileStep_)
        return captureFileStep_();
    QFileDialog dialog(window_, QStringLiteral("Capture"), folders_.StartPath(FileKind::Capture),
                       QStringLiteral("pcapng files (*.pcapng);;All files (*)"));
    dialog.setObjectName(QStringLiteral("CaptureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pcapng"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

std::optional<TLogChoice> TRecordingMenu::AskLog(int channel)
{
    const TLogChoice& last = lastLog_[channel - 1];
    if (logDialogStep_)
        return logDialogStep_(channel, last);
    TLogDlg dialog(channel, window_);
    dialog.SetChoice(last);
    dialog.SetBrowseFolder(folders_.Folder(FileKind::Log));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

QString TRecordingMenu::ConfirmedPath(const QString& path, const QString& what)
{
    // An empty target means there is no link to ask about, and path goes back unchanged.
    const QString target = path.isEmpty() ? QString() : ChosenLinkTarget(path);
    if (target.isEmpty())
        return path;
    // All three texts go into one arg call, so a "%2" that is part of a file name is not taken for
    // a place marker.
    if (!Ask(QStringLiteral("%1 is a symbolic link to %2.\nWrite %3 into %2?").arg(path, target, what)))
        return {};
    // The target is returned, not the link, so the file opened is the one named in the question
    // even if the link changes meanwhile.
    return target;
}

bool TRecordingMenu::Ask(const QString& question)
{
    if (questionStep_)
        return questionStep_(question);
    return QMessageBox::question(window_, QStringLiteral("Norvik Dual Terminal"), question) == QMessageBox::Yes;
}

void TRecordingMenu::SetQuestionStep(std::function<bool(const QString&)> step)
{
    questionStep_ = std::move(step);
}

void TRecordingMenu::Tell(const QString& message)
{
    if (messageStep_) {
        messageStep_(message);
        return;
    }
    // Made with new because open() returns while the box still shows; WA_DeleteOnClose frees it
    // later.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Norvik Dual Terminal"), message,
                                QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("RecordingMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TRecordingMenu::SetCaptureFileStep(std::function<QString()> step)
{
    captureFileStep_ = std::move(step);
}

void TRecordingMenu::SetLogDialogStep(std::function<std::optional<TLogChoice>(int, const TLogChoice&)> step)
{
    logDialogStep_ = std::move(step);
}

void TRecordingMenu::SetMessageStep(std::function<void(const QString&)> step)
{
    messageStep_ = std::move(step);
}
