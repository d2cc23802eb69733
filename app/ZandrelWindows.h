#pragma once
// The program's windows in their start-up order: the main window (shown at
// once), the channel port module attached to it, the new-session dialog,
// the select-session dialog and the about box, each reachable through its
// global reference while this object lives. The dialogs have the main window
// as their parent. Destruction takes them down in
// reverse order and clears the globals.
//
// Threads: UI thread; the application object and the kit's start-up must
// exist first. Errors: none of its own.
#include <memory>

class TAboutBox;
class TSelSession;
class TSerForm;
class TSessNameDlg;
class TTermMain;

class ZandrelWindows {
public:
    ZandrelWindows();
    ~ZandrelWindows();
    ZandrelWindows(const ZandrelWindows&) = delete;
    ZandrelWindows& operator=(const ZandrelWindows&) = delete;

    TTermMain& Main() { return *termMain_; }
    TSerForm& Ports() { return *serForm_; }

private:
    std::unique_ptr<TTermMain> termMain_;
    std::unique_ptr<TSerForm> serForm_;
    std::unique_ptr<TSessNameDlg> sessNameDlg_;
    std::unique_ptr<TSelSession> selSession_;
    std::unique_ptr<TAboutBox> aboutBox_;
};
