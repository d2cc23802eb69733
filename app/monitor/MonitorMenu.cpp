/*
 * Puts two items into a menu and runs the windows behind them. The live window shows the menu's
 * own model, which Attach connects to the channels' buffers and to the recorder chain through a
 * tap. Each capture instead gets a window with a model and a loader of its own, and the loader's
 * progress callback turns its state into the window's notice. Attach also supplies the session
 * file; until then places are neither restored nor stored.
 */
#include "app/monitor/MonitorMenu.h"

#include "app/controls/EventBoundary.h"
#include "app/controls/FileFolders.h"
#include "app/display/ChannelData.h"
#include "app/monitor/CaptureLoader.h"
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorPlacement.h"
#include "app/monitor/MonitorTap.h"
#include "app/monitor/MonitorView.h"
#include "app/monitor/MonitorWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

TMonitorMenu::TMonitorMenu(QMenu& menu, QWidget* window, FileFolders& folders)
    : QObject(&menu)
    , main_(window)
    , model_(std::make_unique<TMonitorModel>())
    , folders_(folders)
{
    setObjectName(QStringLiteral("MonitorMenu"));
    menu.addSeparator();
    MonitorItem = menu.addAction(QStringLiteral("&Monitor..."));
    MonitorItem->setObjectName(QStringLiteral("MonitorItem"));
    OpenCaptureItem = menu.addAction(QStringLiteral("Open c&apture..."));
    OpenCaptureItem->setObjectName(QStringLiteral("OpenCaptureItem"));
    connect(MonitorItem, &QAction::triggered, this, ReportingErrors([this] { MonitorItemClick(); }));
    connect(OpenCaptureItem, &QAction::triggered, this, ReportingErrors([this] { OpenCaptureItemClick(); }));
    // The windows' places outlive the run.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        // A hidden window stored its place when it was hidden, so only a visible one is left to
        // do.
        if (window_ && window_->isVisible())
            StorePlace(*window_);
    });
}

TMonitorMenu::~TMonitorMenu()
{
    // The windows go with the main window; the model must not outlive the
    // live one's view unknown to it.
    delete window_;
    // Both pointers are QPointers: a window that the main window has already destroyed reads as
    // null here, and the delete does nothing.
    delete captureWindow_;
}

TChannelRecorder& TMonitorMenu::Attach(ChannelData& channel1, ChannelData& channel2, TIniEditor& ini,
                                       TChannelRecorder* next)
{
    ini_ = &ini;
    ChannelData* channels[2] = {&channel1, &channel2};
    for (int channel = 1; channel <= 2; ++channel) {
        ChannelData& data = *channels[channel - 1];
        // The model keeps a pointer to this buffer and copies no received bytes, so the channel
        // data must stay alive while the model can be asked for rows.
        model_->SetReceivedBuffer(channel, &data.Received());
        data.SetClearHandler([this, channel](bool sent) { model_->ClearSource(channel, sent); });
    }
    tap_ = std::make_unique<TMonitorTap>(*model_, next);
    // The tap belongs to this object: the returned reference ends with the menu, or with another
    // Attach.
    return *tap_;
}

TMonitorWindow* TMonitorMenu::Window() const
{
    return window_;
}

TMonitorWindow* TMonitorMenu::CaptureWindow() const
{
    return captureWindow_;
}

TCaptureLoader* TMonitorMenu::CaptureLoader() const
{
    // The loader is found as the window's child, so it can never be returned after its window has
    // gone.
    return captureWindow_ ? captureWindow_->findChild<TCaptureLoader*>() : nullptr;
}

void TMonitorMenu::Place(TMonitorWindow& window)
{
    if (ini_)
        MonitorPlacement::Restore(window, main_, *ini_);
    // The callback is stored in the very window it points to, so the pointer holds whenever the
    // window calls it.
    window.OnHidden = [this, w = &window] { StorePlace(*w); };
}

void TMonitorMenu::StorePlace(const TMonitorWindow& window)
{
    if (ini_)
        MonitorPlacement::Store(window, *ini_);
}

void TMonitorMenu::MonitorItemClick()
{
    // This window has no delete-on-close, so closing hides it, and a later click shows the same
    // one again.
    if (!window_) {
        window_ = new TMonitorWindow(*model_, main_, QStringLiteral("Monitor"));
        window_->SetFileFolders(&folders_);
        Place(*window_);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TMonitorMenu::OpenCaptureItemClick()
{
    QString path;
    if (openFileStep_) {
        path = openFileStep_();
    } else {
        path = QFileDialog::getOpenFileName(main_, QStringLiteral("Open capture"),
                                            folders_.StartPath(FileKind::Capture),
                                            QStringLiteral("pcapng files (*.pcapng);;All files (*)"));
    }
    if (path.isEmpty())
        return;
    // Noted before the file is tried, so the choice counts even if opening fails.
    folders_.Chose(FileKind::Capture, path);
    OpenCapture(path);
}

bool TMonitorMenu::OpenCapture(const QString& path)
{
    // The window owns its model; the loader is the window's child.
    auto model = std::make_unique<TMonitorModel>();
    // Taken before the move below: only ownership passes to the window, the model stays at its
    // address for the loader.
    TMonitorModel& shown = *model;
    const QString name = QFileInfo(path).fileName();
    auto* window = new TMonitorWindow(std::move(model), main_, QStringLiteral("Monitor - %1").arg(name));
    // Closing frees the window with its model and loader, and captureWindow_ turns null if it
    // pointed here.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetFileFolders(&folders_);
    auto* loader = new TCaptureLoader(shown, window);
    const QString error = loader->Open(path);
    if (!error.isEmpty()) {
        delete window;
        Tell(QStringLiteral("The capture \"%1\" cannot be opened: %2.").arg(path, error));
        return false;
    }
    // The first screen comes from the first slice; a file that is no
    // serial capture at all opens no window.
    loader->Step(TCaptureLoader::kSliceMs);
    if (loader->Done() && loader->Result() == TPcapngStep::Foreign) {
        // Copied out first, because deleting the window deletes the loader too.
        const QString problem = loader->Problem();
        delete window;
        Tell(QStringLiteral("The file \"%1\" cannot be shown: %2.").arg(path, problem));
        return false;
    }
    // Holds plain pointers to window and loader. That works because the loader keeps the callback
    // and is itself the window's child, so neither outlives the other's use of it.
    const auto report = [this, window, loader, path] {
        if (!loader->Done()) {
            // The fraction is cut, not rounded: 0.256 shows as 25 %.
            window->SetNotice(QStringLiteral("reading the capture: %1 %").arg(int(loader->Progress() * 100)));
            return;
        }
        switch (loader->Result()) {
        case TPcapngStep::Truncated:
            window->SetNotice(QStringLiteral("The capture is cut short (%1): shown up to its last whole block.")
                                  .arg(loader->Problem()));
            break;
        case TPcapngStep::Damaged:
        // Foreign can still turn up after the first slice or in a restart, when the window is
        // already open; it is then told like damage.
        case TPcapngStep::Foreign:
            window->SetNotice(QStringLiteral("Shown up to a damaged block: %1.").arg(loader->Problem()));
            Tell(QStringLiteral("The capture \"%1\" is damaged: %2. The rows before the damage are shown.")
                     .arg(path, loader->Problem()));
            break;
        default:
            window->SetNotice({});
            break;
        }
    };
    loader->OnProgress = report;
    // Rows follow the rules in force when they are built, so a change of rules reads the whole
    // file again.
    window->OnRulesChanged = [loader] { loader->Restart(); };
    // The first step above was a direct call and did not run OnProgress. A small file may already
    // be done, in which case Start does nothing and this is its only report.
    report();
    loader->Start();
    Place(*window);
    window->show();
    window->raise();
    // An earlier capture window stays open, but from here on only the newest is reachable through
    // CaptureWindow.
    captureWindow_ = window;
    return true;
}

void TMonitorMenu::Tell(const QString& message)
{
    if (messageStep_) {
        messageStep_(message);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Norvik Dual Terminal"), message,
                                QMessageBox::Ok, main_);
    box->setObjectName(QStringLiteral("MonitorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so a report made from the loader's timer is not held up in a nested
    // event loop.
    box->open();
}
