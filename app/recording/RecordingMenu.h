#pragma once
// The File menu's recording items and what they do:
// - "Capture..." asks for a file (pcapng) and starts a capture of both
//   channels; while it runs the item reads "Stop capture" and stops it.
// - "Log channel 1..." / "Log channel 2..." ask for a file, a format and
//   append or replace, and start that channel's log; while it runs the item
//   reads "Stop log channel N" and stops it.
// Each file dialog opens in the folder last used for its kind (FileFolders).
// A file that cannot be opened, and a recording that stops by itself (full
// disk, failed write, a disk that does not keep up), are told in a message
// box that does not wait (the ports go on meanwhile). A file chosen that is a
// symbolic link is resolved once (ChosenLink.h): the user is asked whether to
// record into the file it leads to, named in the question.
//
// Threads: UI thread only.
#include "app/recording/LogDlg.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class FileFolders;
class QAction;
class QMenu;
class QWidget;

class TRecordingMenu : public QObject {
    Q_OBJECT
public:
    // Adds the items to menu; dialogs and messages belong to window.
    TRecordingMenu(QMenu& menu, TRecording& recording, QWidget* window, FileFolders& folders);

    QAction* CaptureItem = nullptr;
    QAction* LogItem[2] = {nullptr, nullptr};

    void CaptureItemClick();
    void LogItemClick(int channel);

    // Stand-ins for the user (tests): the capture file chosen (empty:
    // cancelled), the log dialog's answer (none: cancelled), the message
    // shown. An empty step restores the dialog or message box.
    void SetCaptureFileStep(std::function<QString()> step);
    void SetLogDialogStep(std::function<std::optional<TLogChoice>(int channel, const TLogChoice& last)> step);
    void SetMessageStep(std::function<void(const QString&)> step);
    // The answer to a question (true: yes).
    void SetQuestionStep(std::function<bool(const QString&)> step);

private:
    QString AskCaptureFile();
    std::optional<TLogChoice> AskLog(int channel);
    void Tell(const QString& message);
    bool Ask(const QString& question);
    // path, or the file a link there leads to once the user agreed; empty
    // when the user declined.
    QString ConfirmedPath(const QString& path, const QString& what);
    void UpdateCaptions();

    TRecording& recording_;
    QPointer<QWidget> window_;
    FileFolders& folders_;
    TLogChoice lastLog_[2];
    std::function<QString()> captureFileStep_;
    std::function<std::optional<TLogChoice>(int, const TLogChoice&)> logDialogStep_;
    std::function<void(const QString&)> messageStep_;
    std::function<bool(const QString&)> questionStep_;
};
