#include "app/Main.h"

#include "app/ChannelPanel.h"
#include "app/CommandLine.h"
#include "app/controls/Accessibility.h"
#include "app/controls/ErrorReport.h"
#include "app/controls/EventBoundary.h"
#include "app/sessions/DLGSelect.h"
#include "app/sessions/DlgSess.h"
#include "app/controls/Fonts.h"
#include "app/controls/Hints.h"
#include "app/controls/MenuBarKey.h"
#include "app/InfoDlg.h"
#include "app/LastSession.h"
#include "app/controls/Pictures.h"
#include "app/ports/PortDlg.h"
#include "app/PortReconnect.h"
#include "app/print/PrintFileFolder.h"
#include "app/display/PrintReceived.h"
#include "app/print/ReceivedPrint.h"
#include "app/ProgramOptions.h"
#include "app/StatusPanels.h"
#include "app/recording/Recording.h"
#include "app/recording/RecordingMenu.h"
#include "app/monitor/MonitorMenu.h"
#include "app/SessionStore.h"
#include "app/send/ChannelSender.h"
#include "app/send/SendMenu.h"
#include "app/controls/WindowPlacement.h"
#include "app/find/EditMenu.h"
#include "app/ViewMenu.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/ini/ProfileEncoding.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Colors.h"
#include "platform/ports/UdevPortCatalog.h"
#include "platform/ports/UdevPortWatcher.h"
#include "platform/system/ErrorLine.h"
#include "serial/FSerPort.h"
#include "serial/PortTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

TTermMain* TermMain = nullptr;

namespace {

constexpr QLatin1StringView kTitle("Norvik Dual Terminal");

constexpr int kChannelHeight = 611;
// The window's size constraints; the fixed client size lies within them.
constexpr QSize kMinimumSize(366, 336);
constexpr QSize kMaximumSize(1000, 1000);

static_assert(TTermMain::kClientWidth >= kMinimumSize.width() && TTermMain::kClientWidth <= kMaximumSize.width());
static_assert(TTermMain::kClientHeight >= kMinimumSize.height() && TTermMain::kClientHeight <= kMaximumSize.height());
static_assert(kChannelHeight + StatusPanels::kHeight == TTermMain::kClientHeight);

bool BeyondLatin1(const QStringList& texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    });
}

void PrintLine(const QString& text)
{
    PrintErrorLine(text.toLocal8Bit().constData());
}

} // namespace

TTermMain::TTermMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                              | Qt::MSWindowsFixedSizeDialogHint)
{
    InstallFontSubstitutions();
    InstallAccessibility();
    setObjectName(QStringLiteral("TermMain"));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconPicture())));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette face = palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    face.setColor(QPalette::Button, ToQColor(clBtnFace));
    setPalette(face);

    BuildMenu();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kChannelHeight);
    setCentralWidget(client);
    channels_[0] = new ChannelPanel(1, client);
    channels_[1] = new ChannelPanel(2, client);
    // Typed characters go to the transmit fields before any shortcut, but for Quit.
    for (ChannelPanel* channel : channels_)
        channel->Controls().InputList->SetWindowKeys({quitItem->shortcut()});
    editMenu_->AttachChannels(*channels_[0], *channels_[1]);
    for (ChannelPanel* channel : channels_)
        sendMenu_->SetChannel(channel->Channel(), channel->SendChannel());

    BuildStatusBar();
    BuildPrinting();
    viewMenu_ = new TViewMenu(*menuBar(), sendMenu_->Menu->menuAction(), *channels_[0], *channels_[1], this);

    ApplicationEvents = new TApplicationEvents(this);
    // A status panel's tooltip is the rest of a cut notice: always shown,
    // never mirrored.
    ApplicationEvents->SetOnShowHint([this](const QString& hintStr, QWidget* control) {
        if (!statusBar_->isAncestorOf(control))
            ApplicationEventsShowHint(hintStr);
    });
    ApplicationEvents->SetHintsEnabled([this](const QWidget* control) {
        return control->window() != this || showHints_ || statusBar_->isAncestorOf(control);
    });

    IniEditor_ = new TIniEditor(this);
    IniEditor_->setObjectName(QStringLiteral("IniEditor"));
    SetProgramIni(ProgramIni());
    reconnect_ = new TPortReconnect(*channels_[0], *channels_[1], *IniEditor_, this);
    SetPortSystem(std::make_unique<TUdevPortCatalog>(), std::make_unique<TUdevPortWatcher>());

    const int menuHeight = menuBar()->sizeHint().height();
    setFixedSize(kClientWidth, menuHeight + kClientHeight);

    commandLine_ = ParseProgramOptions(QCoreApplication::arguments().mid(1)).SessionArguments;
    FormCreate();
}

TTermMain::~TTermMain()
{
    if (attachedPorts_) {
        attachedPorts_->SetSink(nullptr);
        attachedPorts_->SetRecorder(nullptr);
    }
    // A running job prints through the printer and reads the channel's notice.
    print_.reset();
    // The dialog refers to the printer, which goes first otherwise.
    delete PrintDialog;
    PrintDialog = nullptr;
    // The watcher goes before the children that listen to it.
    reconnect_->SetWatcher(nullptr);
}

void TTermMain::AttachPorts(TSerForm& serForm)
{
    attachedPorts_ = &serForm;
    serForm.SetSink(this);
    serForm.SetRecorder(&monitorMenu_->Attach(Channel(1).Data(), Channel(2).Data(), *IniEditor_, recording_.get()));
    // The table is read at every open, from wherever the INI component
    // points then.
    serForm.SetPortLookup([ini = QPointer<TIniEditor>(IniEditor_)](std::string_view portName) {
        if (!ini)
            return std::optional<std::string>();
        return IniPortLookup(ini->IniFilePath().toStdString())(portName);
    });
    serForm.SetOptionsLookup([ini = QPointer<TIniEditor>(IniEditor_)](std::string_view portName) {
        if (!ini)
            return TPortOptions();
        return IniPortOptionsLookup(ini->IniFilePath().toStdString())(portName);
    });
}

void TTermMain::BuildPrinting()
{
    // Text placed at the printer's own resolution, not the screen's.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    print_ = std::make_unique<ReceivedPrint>(*printer_, nullptr);
    PrintDialog = new QPrintDialog(printer_.get(), this);
    ConfigurePrintDialog(*PrintDialog);
    // An output error of the print job is shown once.
    connect(Channel(1).Controls().PrnBtn, &QToolButton::clicked, this, ReportingErrors([this] { PrnBtn1Click(); }));
    connect(Channel(2).Controls().PrnBtn, &QToolButton::clicked, this, ReportingErrors([this] { PrnBtn2Click(); }));
}

void TTermMain::SetPrintDialogStep(std::function<bool()> step)
{
    printDialogStep_ = std::move(step);
}

void TTermMain::PrintChannel(int channel)
{
    // The printer is the running job's: Print of its channel stops it, the
    // other channel's waits for it.
    if (print_->Running()) {
        if (print_->Channel() == channel)
            print_->Stop();
        else
            SystemBeep();
        return;
    }
    ChannelPanel& panel = Channel(channel);
    // A mode change still laying out its lines finishes first: all of them print.
    panel.Data().FinishRebuild();
    const LineStore& lines = panel.Controls().OutPutList->Lines();
    // Printing to a file starts in the folder last used for that.
    const auto askPrinter = [this, &lines] {
        StartPrintFileIn(*PrintDialog, fileFolders_.Folder(FileKind::PrintToFile));
        OfferPagesOf(*PrintDialog, lines);
        const bool print = printDialogStep_ ? printDialogStep_() : ExecPrintDialog(*PrintDialog);
        if (print)
            fileFolders_.Chose(FileKind::PrintToFile, PrintFileOf(*printer_));
        return print;
    };
    const QString title = PrintJobTitle(channel, panel.Controls().PortCombo->currentText());
    const std::optional<PageChoice> choice = AskToPrintReceived(lines, *printer_, askPrinter, title);
    if (!choice)
        return;
    if (!choice->unreadable.isEmpty()) {
        panel.WriteNotice(UnreadablePagesNotice(channel, choice->unreadable));
        return;
    }
    print_->Start(
        panel.Data(), channel, [&panel](const QString& text) { panel.WriteNotice(text); },
        [](const QString& error) {
            if (!error.isEmpty())
                ReportUnhandledError(error);
        },
        choice->pages);
}

void TTermMain::PrnBtn1Click() { PrintChannel(1); }
void TTermMain::PrnBtn2Click() { PrintChannel(2); }

void TTermMain::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    openSessionItem = File1->addAction(QStringLiteral("&open Session"));
    openSessionItem->setObjectName(QStringLiteral("openSessionItem"));
    newSession1 = File1->addAction(QStringLiteral("&new Session"));
    newSession1->setObjectName(QStringLiteral("newSession1"));
    portsItem = File1->addAction(QStringLiteral("&Ports..."));
    portsItem->setObjectName(QStringLiteral("portsItem"));
    recording_ = std::make_unique<TRecording>();
    recordingMenu_ = new TRecordingMenu(*File1, *recording_, this, fileFolders_);
    monitorMenu_ = new TMonitorMenu(*File1, this, fileFolders_);
    File1->addSeparator();
    startLastItem = File1->addAction(QStringLiteral("Start with the &last session"));
    startLastItem->setObjectName(QStringLiteral("startLastItem"));
    startLastItem->setCheckable(true);
    File1->addSeparator();
    quitItem = File1->addAction(QStringLiteral("&Quit"));
    quitItem->setObjectName(QStringLiteral("quitItem"));
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    editMenu_ = new TEditMenu(*bar, this, fileFolders_);
    sendMenu_ = new TSendMenu(*bar, this, fileFolders_);

    Info1 = bar->addMenu(QStringLiteral("&Info"));
    Info1->setObjectName(QStringLiteral("Info1"));
    showHintsItem = Info1->addAction(QStringLiteral("show &Hints"));
    showHintsItem->setObjectName(QStringLiteral("showHintsItem"));
    showHintsItem->setCheckable(true);
    showHintsItem->setChecked(true);
    AboutItem = Info1->addAction(QStringLiteral("&About"));
    AboutItem->setObjectName(QStringLiteral("AboutItem"));

    connect(openSessionItem, &QAction::triggered, this, ReportingErrors([this] { OpenItemClick(); }));
    connect(newSession1, &QAction::triggered, this, ReportingErrors([this] { newSession1Click(); }));
    connect(portsItem, &QAction::triggered, this, ReportingErrors([this] { PortsItemClick(); }));
    connect(showHintsItem, &QAction::triggered, this, ReportingErrors([this] { showHintsItemClick(); }));
    connect(AboutItem, &QAction::triggered, this, ReportingErrors([this] { AboutItemClick(); }));
    // Ends the run as closing the window does.
    connect(quitItem, &QAction::triggered, this, &QWidget::close);
    OpenMenuBarWithF10(*this);
}

void TTermMain::BuildStatusBar()
{
    statusBar_ = new StatusPanels(this);
    setStatusBar(statusBar_);
    for (ChannelPanel* channel : channels_) {
        const int number = channel->Channel();
        channel->SetStatusWriter([this, number](const QString& text) { statusBar_->SetChannelState(number, text); });
        channel->SetNoticeWriter([this, number](const QString& text) { statusBar_->SetChannelNotice(number, text); });
    }
}

ChannelPanel& TTermMain::Channel(int channel)
{
    return *channels_[channel == 2 ? 1 : 0];
}

void TTermMain::SetSessionName(const QString& name)
{
    sessionName_ = name;
}

void TTermMain::SetCommandLine(const QStringList& arguments)
{
    commandLine_ = arguments;
}

void TTermMain::SetShowHints(bool on)
{
    showHintsItem->setChecked(on);
    if (showHints_ == on)
        return;
    showHints_ = on;
}

QStatusBar* TTermMain::StatusBar() const
{
    return statusBar_;
}

QString TTermMain::StatusText(int panel) const
{
    return statusBar_->Text(panel);
}

void TTermMain::SetStatusText(int panel, const QString& text)
{
    statusBar_->SetText(panel, text);
}

QLabel* TTermMain::StatusPanel(int panel) const
{
    return statusBar_->Panel(panel);
}

void TTermMain::AppendReceived(int channel, std::uint8_t b)
{
    AppendReceived(channel, &b, 1);
}

void TTermMain::AppendReceived(int channel, const std::uint8_t* bytes, std::size_t count)
{
    // A file transfer's receiver answers; what it says is not shown.
    if (Channel(channel).Sender().TakeReceived({bytes, count}))
        return;
    Channel(channel).Data().AppendReceived(bytes, count);
}

TLedCheck& TTermMain::BrkLed(int channel) { return *Channel(channel).Controls().BrkLed; }
TLedCheck& TTermMain::CtsLed(int channel) { return *Channel(channel).Controls().CTSLED; }
TLedCheck& TTermMain::DsrLed(int channel) { return *Channel(channel).Controls().DSRLED; }

void TTermMain::SendFailed(int channel, const std::exception& error)
{
    Channel(channel).SendFailed(error);
}

void TTermMain::DeviceLost(int channel)
{
    Channel(channel).DeviceLost();
    reconnect_->DeviceLost(channel);
}

void TTermMain::FormCreate()
{
    firstPaint_ = true;
    sessionName_ = QStringLiteral("noname");
}

void TTermMain::FormPaint()
{
    if (!firstPaint_)
        return;
    // Only a name beyond Latin-1 needs to know how the file holds names.
    const ProfileEncoding encoding =
        BeyondLatin1(commandLine_) ? IniEditor_->Encoding() : ProfileEncoding::Latin1;
    QString why;
    // The option is the program's, not a session's: read once, at the start.
    startLastItem->setChecked(StartsWithLastSession(*IniEditor_));
    fileFolders_.Read(*IniEditor_);
    const QString start = StartSessionName(*IniEditor_, commandLine_, sessionName_, &why);
    if (!why.isEmpty())
        PrintLine(why);
    sessionName_ = SessionNameFromArguments(commandLine_, start, encoding, &why);
    if (!why.isEmpty())
        PrintLine(why);
    ApplySession();
    firstPaint_ = false;
}

void TTermMain::FormClose()
{
    // Both ports are closed before the session is saved; the module
    // swallows errors there. No control is updated on the way out. A send
    // still waiting for its port fails after this without a word.
    for (ChannelPanel* channel : channels_)
        channel->SetWindowClosing(true);
    if (SerForm) {
        SerForm->ClosePort(1);
        SerForm->ClosePort(2);
    }
    SaveSession();
}

void TTermMain::CommitData()
{
    const bool wasEnding = endingRun_;
    endingRun_ = true;
    FormPaint();
    SaveSession();
    endingRun_ = wasEnding;
}

void TTermMain::EndRun()
{
    endingRun_ = true;
    if (!closing_ && !closed_) {
        closing_ = true;
        // Nobody may be there to answer a message box.
        try {
            FormPaint();
            FormClose();
        } catch (const std::exception& error) {
            PrintLine(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            PrintLine(QStringLiteral("unknown error"));
        }
        closing_ = false;
        closed_ = true;
    }
    // Leaves every running event loop (a modal dialog's too). Without one
    // running, as in aboutToQuit, there is nothing to leave, and exit would
    // make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TTermMain::showHintsItemClick()
{
    // The menu has already toggled its tick; the window's setting is the
    // state before the click.
    SetShowHints(!showHints_);
}

void TTermMain::AboutItemClick()
{
    if (!AboutBox)
        return;
    AboutBox->exec();
}

void TTermMain::ApplicationEventsShowHint(const QString& hintStr)
{
    statusBar_->MirrorHint(hintStr);
}

void TTermMain::SetPortSystem(std::unique_ptr<TPortCatalog> catalog, std::unique_ptr<TPortWatcher> watcher)
{
    reconnect_->SetWatcher(watcher.get());
    portCatalog_ = std::move(catalog);
    portWatcher_ = std::move(watcher);
}

void TTermMain::PortsItemClick()
{
    const auto write = [this](const TIniEdit& edit) {
        return WriteIni(QStringLiteral("The port table could not be saved to"), edit);
    };
    if (!RunPortDlg(this, *portCatalog_, portWatcher_.get(), *IniEditor_, write))
        return;
    for (ChannelPanel* channel : channels_)
        channel->RefreshPortHint();
}

void TTermMain::OpenItemClick()
{
    // The session that was current is not saved first.
    if (!SelSession || SelSession->exec() != QDialog::Accepted)
        return;
    SetSessionName(SelSession->ChosenName());
    ApplySession();
}

void TTermMain::newSession1Click()
{
    // Saves the current settings under the new name; the caption keeps the
    // old one until the next apply.
    if (!SessNameDlg)
        return;
    SessNameDlg->SetNameEncoding(IniEditor_->Encoding());
    if (SessNameDlg->exec() != QDialog::Accepted)
        return;
    SetSessionName(SessNameDlg->NewName());
    SaveSession();
}

void TTermMain::ApplySession()
{
    setWindowTitle(kTitle + QStringLiteral(" [") + sessionName_ + QStringLiteral("]"));
    SessionStore::Apply(*this);
}

void TTermMain::SetProgramIni(const TProgramIni& ini)
{
    programIni_ = ini;
    PointAtProgramIni(*IniEditor_, programIni_);
    // Every write says so again; this is the word at start.
    if (!programIni_.Refusal.empty())
        PrintLine(QStringLiteral("no session file is read or written: ")
                  + QString::fromLocal8Bit(programIni_.Refusal));
}

void TTermMain::SaveSession()
{
    WriteIni(QStringLiteral("The session \"%1\" could not be saved to").arg(sessionName_),
             [this](TIniEditor&) { static_cast<void>(SessionStore::Save(*this)); });
}

bool TTermMain::WriteIni(const QString& failure, const TIniEdit& edit, QWidget* boxParent)
{
    // The save's own update is nested in this one, which writes the file.
    const std::optional<TIniWriteError> error = WriteProgramIni(*IniEditor_, programIni_, edit);
    if (!error)
        return true;
    ReportWriteFailure(failure, *error, boxParent != nullptr ? boxParent : this);
    return false;
}

void TTermMain::ReportWriteFailure(const QString& failure, const TIniWriteError& error, QWidget* boxParent)
{
    const QString text = QStringLiteral("%1 \"%2\": %3.").arg(failure, error.FileName, error.Reason);
    // Nobody may be there to answer a message box when the run is ended from outside.
    if (endingRun_) {
        PrintLine(text);
        return;
    }
    QMessageBox::critical(boxParent, kTitle, text);
}

void TTermMain::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    RunReportingErrors([this] { FormPaint(); });
}

void TTermMain::closeEvent(QCloseEvent* event)
{
    // The window stays until a message about the save is answered; another
    // close meanwhile is the same close.
    if (closing_) {
        event->ignore();
        return;
    }
    // The run was ended from outside and has saved.
    if (endingRun_ && closed_) {
        event->accept();
        return;
    }
    closing_ = true;
    RunReportingErrors([this] { FormClose(); });
    closing_ = false;
    closed_ = true;
    event->accept();
}

void TTermMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    closed_ = false;
    for (ChannelPanel* channel : channels_)
        channel->SetWindowClosing(false);
    if (centred_)
        return;
    centred_ = true;
    CentreOnScreen(this);
}
