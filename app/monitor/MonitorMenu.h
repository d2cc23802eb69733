#pragma once
// The File menu's monitor items and what they do:
// - "Monitor..." shows the live monitor window (made at the first click):
//   both channels' traffic since their buffers were last cleared, as it
//   comes. Closing it keeps the rows, which go on growing.
// - "Open capture..." asks for a pcapng file and shows it in a monitor
//   window of its own, read in the background. A file that is no serial
//   capture, or that is damaged, is told in a message; one cut short opens
//   up to its last whole block, with a notice in its window.
// The file dialogs open in the folder last used for captures, and for rows
// saved as text (FileFolders). Both windows remember their place and size in
// the session file's Options section (MonitorPlacement).
//
// The live monitor's model sees every event of the channel port module:
// Attach makes the menu's tap the module's recorder, in front of the
// capture and the logs.
//
// Threads: UI thread only.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ChannelData;
class FileFolders;
class QAction;
class QMenu;
class QWidget;
class TCaptureLoader;
class TChannelRecorder;
class TIniEditor;
class TMonitorModel;
class TMonitorTap;
class TMonitorWindow;

class TMonitorMenu : public QObject {
    Q_OBJECT
public:
    // Adds the items to menu; the windows and messages belong to window.
    TMonitorMenu(QMenu& menu, QWidget* window, FileFolders& folders);
    ~TMonitorMenu() override;

    QAction* MonitorItem = nullptr;
    QAction* OpenCaptureItem = nullptr;

    // Wires the live model to the channels' buffers and the session file;
    // the recorder to give the module (it hands on to next).
    TChannelRecorder& Attach(ChannelData& channel1, ChannelData& channel2, TIniEditor& ini,
                             TChannelRecorder* next);

    TMonitorModel& Model() { return *model_; }
    // The live window; null before the first "Monitor...".
    TMonitorWindow* Window() const;
    // The window of the capture opened last; null when none is open.
    TMonitorWindow* CaptureWindow() const;
    TCaptureLoader* CaptureLoader() const;

    void MonitorItemClick();
    void OpenCaptureItemClick();
    // Opens path in a window of its own; false (and a message) when the file
    // cannot be shown.
    bool OpenCapture(const QString& path);

    // Stand-ins for the user (tests): the file to open (empty: cancelled),
    // the message shown. An empty step restores the dialog or message box.
    void SetOpenFileStep(std::function<QString()> step) { openFileStep_ = std::move(step); }
    void SetMessageStep(std::function<void(const QString&)> step) { messageStep_ = std::move(step); }

private:
    void Tell(const QString& message);
    void Place(TMonitorWindow& window);
    void StorePlace(const TMonitorWindow& window);

    QPointer<QWidget> main_;
    std::unique_ptr<TMonitorModel> model_;
    std::unique_ptr<TMonitorTap> tap_;
    TIniEditor* ini_ = nullptr;
    QPointer<TMonitorWindow> window_;
    QPointer<TMonitorWindow> captureWindow_;
    FileFolders& folders_;
    std::function<QString()> openFileStep_;
    std::function<void(const QString&)> messageStep_;
};
