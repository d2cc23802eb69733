#pragma once
// TTermMain: the program's only top-level window. Two channel halves side by
// side (channel 1 left, channel 2 right), the main menu, the status bar of
// four panels (StatusPanels), where the channels write their states and
// notices, and the application-wide tooltip hook that mirrors each tooltip in
// status panel 0. The first paint takes the session name from the command
// line and applies the session once; closing the window closes both ports
// and saves the session.
//
// The window is the channel port module's sink: received bytes go to the
// channel's displays, line events to its LEDs, a lost device disconnects the
// channel. The Print buttons print a receive display through the one print
// dialog the window owns.
//
// Threads: UI thread only; serial events reach it on the same thread.
// Errors: a line setting the open port refuses, a failed send of the
// transmit field and an output error of a print job are shown once through
// ReportUnhandledError where Qt runs the handler; the handlers called
// directly (PrnBtn1Click...) let them out to the caller.
#include "app/controls/FileFolders.h"
#include "serial/ChannelSink.h"
#include "serial/ProgramIni.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class ChannelPanel;
class QAction;
class QLabel;
class QMenu;
class QPrintDialog;
class QPrinter;
class QStatusBar;
class StatusPanels;
class TApplicationEvents;
class TEditMenu;
class ReceivedPrint;
class TIniEditor;
class TPortCatalog;
class TPortReconnect;
class TPortWatcher;
class TRecording;
class TRecordingMenu;
class TViewMenu;
class TMonitorMenu;
class TSendMenu;
class TSerForm;
struct TIniWriteError;

class TTermMain : public QMainWindow, public TChannelSink {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 903;
    static constexpr int kClientHeight = 636;

    explicit TTermMain(QWidget* parent = nullptr);
    ~TTermMain() override;

    // Channel half 1 (Panel3) or 2 (Panel5); any other number gives channel 1.
    ChannelPanel& Channel(int channel);

    const QString& SessionName() const { return sessionName_; }
    void SetSessionName(const QString& name);

    // The arguments the first paint reads, without the program name; taken
    // from the application at creation.
    void SetCommandLine(const QStringList& arguments);

    bool FirstPaint() const { return firstPaint_; }

    // The window's show-tooltips setting; the "show Hints" tick follows it.
    bool ShowHints() const { return showHints_; }
    void SetShowHints(bool on);

    // Status panels 0..3 (StatusPanels): the text as set (panel 0 keeps
    // carriage returns of the tooltip it mirrors) and the label that shows it.
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);
    QLabel* StatusPanel(int panel) const;

    // The INI component of the sessions: the program's INI file (beside the
    // program, or in the user's configuration folder).
    TIniEditor& IniEditor() { return *IniEditor_; }
    // The choice of the session file the component was pointed at (ProgramIni
    // at creation); another choice points it there (tests choose their homes).
    const TProgramIni& ProgramIniChoice() const { return programIni_; }
    void SetProgramIni(const TProgramIni& ini);

    QStatusBar* StatusBar() const;
    QMenu* File1 = nullptr;
    QAction* openSessionItem = nullptr;
    QAction* newSession1 = nullptr;
    QAction* portsItem = nullptr;
    QAction* startLastItem = nullptr; // "Start with the last session" (LastSession.h)
    QAction* quitItem = nullptr;      // last of File; Ctrl+Q
    QMenu* Info1 = nullptr;
    QAction* showHintsItem = nullptr;
    QAction* AboutItem = nullptr;

    // The one print dialog of both Print buttons, with its printer.
    QPrintDialog* PrintDialog = nullptr;
    QPrinter& Printer() { return *printer_; }
    ReceivedPrint& Print() { return *print_; }
    // Replaces the step that shows the print dialog (tests stand in for the
    // user); true means print. An empty step restores the dialog.
    void SetPrintDialogStep(std::function<bool()> step);

    // Where the port dialog lists devices from and learns of plugging; the
    // system's (udev) unless replaced. The window owns both.
    void SetPortSystem(std::unique_ptr<TPortCatalog> catalog, std::unique_ptr<TPortWatcher> watcher);
    TPortWatcher* PortWatcher() const { return portWatcher_.get(); }
    // Reconnects a channel whose device came back.
    TPortReconnect& Reconnect() { return *reconnect_; }

    // The capture and the channel logs, and their File menu items.
    TRecording& Recording() { return *recording_; }
    // The folders the file dialogs open in; read at the first paint, saved
    // with the session.
    FileFolders& Folders() { return fileFolders_; }
    TRecordingMenu& RecordingMenu() { return *recordingMenu_; }
    // The View menu: holding the displays, each channel's text options.
    TViewMenu& ViewMenu() { return *viewMenu_; }
    // The monitor windows and their File menu items.
    TMonitorMenu& MonitorMenu() { return *monitorMenu_; }
    // The Edit menu with each channel's find bar.
    TEditMenu& EditMenu() { return *editMenu_; }
    // The Send menu: pastes, files, quick-send strings, what Enter sends.
    TSendMenu& SendMenu() { return *sendMenu_; }

    // Makes this window the module's sink and recorder, and has the module look up port
    // names in section "Ports" of the sessions' INI file.
    void AttachPorts(TSerForm& serForm);

    // TChannelSink: entry for every received byte of a channel, the LEDs of
    // the line events, and a vanished device (the channel disconnects and
    // waits for the device to come back).
    void AppendReceived(int channel, std::uint8_t b) override;
    void AppendReceived(int channel, const std::uint8_t* bytes, std::size_t count) override;
    TLedCheck& BrkLed(int channel) override;
    TLedCheck& CtsLed(int channel) override;
    TLedCheck& DsrLed(int channel) override;
    void DeviceLost(int channel) override;
    void SendFailed(int channel, const std::exception& error) override;

    // Handlers.
    void FormCreate();
    void FormPaint();
    void FormClose();
    void showHintsItemClick();
    void AboutItemClick();
    void ApplicationEventsShowHint(const QString& hintStr);
    void OpenItemClick();
    void newSession1Click();
    // "Ports...": the port dialog; after OK the port boxes' hints follow the
    // new table.
    void PortsItemClick();
    void PrnBtn1Click();
    void PrnBtn2Click();

    // Ends the run from outside the window (SIGTERM, SIGHUP, the end of the
    // desktop session, a quit the window did not see): applies the session
    // first if the first paint has not come yet, closes both ports and saves
    // as closing the window does, reporting a failed save on standard error,
    // and leaves the event loop. After a close (or during one, while its
    // message box is open) it only leaves the event loop.
    void EndRun();
    // The desktop session asks for the program's data (at logout, or for a
    // checkpoint after which the program goes on): the session is saved as
    // above; the ports stay as they are. Ending follows with EndRun.
    void CommitData();

    // Session operations. A save that cannot write the file shows one message
    // box naming the file and the reason (on standard error instead while
    // the run is ended from outside, see EndRun).
    void ApplySession();
    void SaveSession();

    // One write of the session file (WriteProgramIni: the per-user folder is
    // made when needed). A failure shows the message box of a failed save,
    // starting with failure ("The port table could not be saved to") and
    // naming the file and the reason, over boxParent (this window when null).
    // True when written.
    bool WriteIni(const QString& failure, const TIniEdit& edit, QWidget* boxParent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void BuildPrinting();
    void PrintChannel(int channel);
    void ReportWriteFailure(const QString& failure, const TIniWriteError& error, QWidget* boxParent);

    ChannelPanel* channels_[2] = {nullptr, nullptr};
    StatusPanels* statusBar_ = nullptr;
    std::unique_ptr<TPortCatalog> portCatalog_;
    std::unique_ptr<TPortWatcher> portWatcher_;
    TPortReconnect* reconnect_ = nullptr;
    TApplicationEvents* ApplicationEvents = nullptr;
    TIniEditor* IniEditor_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<ReceivedPrint> print_;   // the job of the Print buttons
    FileFolders fileFolders_;                 // the menus' dialogs use it
    std::unique_ptr<TRecording> recording_;   // goes before the menu's items
    TRecordingMenu* recordingMenu_ = nullptr;
    TViewMenu* viewMenu_ = nullptr;
    TMonitorMenu* monitorMenu_ = nullptr;
    TEditMenu* editMenu_ = nullptr;
    TSendMenu* sendMenu_ = nullptr;
    std::function<bool()> printDialogStep_;
    QPointer<TSerForm> attachedPorts_;
    QStringList commandLine_;
    TProgramIni programIni_;
    QString sessionName_;
    bool firstPaint_ = true;
    bool showHints_ = true;
    bool centred_ = false;
    bool closing_ = false;   // FormClose runs (its message box may be open)
    bool closed_ = false;    // closed since it was last shown
    bool endingRun_ = false; // ended from outside: no message boxes
};

// The main window, set at start-up (null before and after the run).
extern TTermMain* TermMain;
