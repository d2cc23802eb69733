#include "app/ZandrelWindows.h"

#include "app/sessions/DLGSelect.h"
#include "app/sessions/DlgSess.h"
#include "app/InfoDlg.h"
#include "app/Main.h"
#include "serial/FSerPort.h"

ZandrelWindows::ZandrelWindows()
{
    // The first is the main window, visible from its creation on; the others
    // stay hidden until they are shown modally.
    termMain_ = std::make_unique<TTermMain>();
    TermMain = termMain_.get();
    termMain_->show();
    serForm_ = std::make_unique<TSerForm>();
    termMain_->AttachPorts(*serForm_);
    // Every dialog belongs to the main window: on Wayland a parentless modal
    // dialog falls behind it at the next click.
    sessNameDlg_ = std::make_unique<TSessNameDlg>(termMain_.get());
    SessNameDlg = sessNameDlg_.get();
    TTermMain* window = termMain_.get();
    selSession_ = std::make_unique<TSelSession>(
        window->IniEditor(), [window] { return window->SessionName(); }, window);
    SelSession = selSession_.get();
    selSession_->SetIniWriter([window, dialog = selSession_.get()](const QString& failure, const TIniEdit& edit) {
        window->WriteIni(failure, edit, dialog);
    });
    aboutBox_ = std::make_unique<TAboutBox>(window);
    AboutBox = aboutBox_.get();
}

ZandrelWindows::~ZandrelWindows()
{
    AboutBox = nullptr;
    aboutBox_.reset();
    SelSession = nullptr;
    selSession_.reset();
    SessNameDlg = nullptr;
    sessNameDlg_.reset();
    serForm_.reset();
    TermMain = nullptr;
    termMain_.reset();
}
