#pragma once
// SelectionCopy: copying a receive display's selection without a freeze.
//
// Copy (Ctrl+C or "Copy" in the display) makes the text on a thread of its
// own (CopyText) from a snapshot of the selection (SelectedLines) and puts
// it on the clipboard when it is done: the text is held once, by the
// clipboard's data, which Qt frees when another program takes the
// clipboard. Meanwhile the channel's wide status panel shows the progress,
// and Esc in the display (or Stop) ends it, leaving the clipboard as it was.
// A text of more than kAskAboveBytes asks first: copy anyway, "Save
// selection as..." instead, or nothing.
//
// SaveAs ("Save selection as...") asks for a file and streams the text into
// it, with no limit, the same way; a stopped or failed save leaves no file
// behind (the text goes to a temporary file that replaces the chosen one
// only when complete).
//
// Threads: UI thread. Errors: a save that cannot be written shows one
// message naming the file and the reason.
#include "platform/gui/BackgroundTask.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class ChannelData;
class FileFolders;
class QWidget;

class SelectionCopy : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint64_t kAskAboveBytes = std::uint64_t{256} << 20;

    enum class LargeChoice { Copy, SaveAs, Cancel };

    // notice writes the channel's wide status panel ("" clears it); the
    // window is the parent of the question and the dialogs.
    // "Save selection as..." opens in the folder last used for that (folders;
    // none: the working directory); folders must outlive this.
    SelectionCopy(ChannelData& data, std::function<void(const QString&)> notice, QWidget* window,
                  FileFolders* folders = nullptr);
    ~SelectionCopy() override;

    void Copy();
    void SaveAs();
    // Saves to `path` without asking (SaveAs after its dialog).
    void SaveTo(const QString& path);
    void Stop();
    bool Running() const { return task_.Running(); }

    // Steps that ask the user (tests stand in for them): the question for a
    // large text, the file dialog (an empty name: cancelled) and the message
    // of a failed save.
    void SetLargeTextQuestion(std::function<LargeChoice(std::uint64_t bytes)> ask) { askLarge_ = std::move(ask); }
    void SetSaveFileDialog(std::function<QString()> ask) { askFile_ = std::move(ask); }
    void SetFailureMessage(std::function<void(const QString&)> show) { showFailure_ = std::move(show); }

signals:
    // A copy or save ended (done, stopped or failed).
    void Ended();

private:
    void StartCopy(std::uint64_t limit);
    void ShowProgress(const char* what, std::uint64_t done, std::uint64_t total);

    ChannelData& data_;
    std::function<void(const QString&)> notice_;
    QWidget* window_;
    BackgroundTask task_;
    std::function<LargeChoice(std::uint64_t)> askLarge_;
    std::function<QString()> askFile_;
    std::function<void(const QString&)> showFailure_;
};
