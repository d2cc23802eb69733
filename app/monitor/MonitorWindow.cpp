/*
 * Ties one monitor model to a view, a row of controls and a notice line, and writes the model's
 * rows to a text file. The constructor builds the widgets, gives them their start values, and only
 * then connects them. A change of mode or pause goes through ApplyRules to the model's builder and
 * to the view, while the source boxes and the stamp format concern the view alone. The view's hold
 * callback and SetNotice both end in UpdateNotices, which composes the notice line afresh. A save
 * runs from SaveButtonClick through SaveAsText, whose error text, if there is one, goes to Tell.
 */
#include "app/monitor/MonitorWindow.h"

#include "app/controls/EventBoundary.h"
#include "app/controls/FileFolders.h"
#include "app/controls/Fonts.h"
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Indexed by source number, as are SourceBox and the view's colours. SourceBox has room for four,
// so a larger kMonitorSources needs a larger array there too.
const char* const kSourceCaptions[kMonitorSources] = {"1 RX", "1 TX", "2 RX", "2 TX"};

} // namespace

TMonitorWindow::TMonitorWindow(std::unique_ptr<TMonitorModel> model, QWidget* parent, const QString& title)
    : TMonitorWindow(*model, parent, title)
{
    // The delegated constructor has already bound model_ to the object. Moving the pointer changes
    // only the owner, so that reference stays good.
    ownModel_ = std::move(model);
}

TMonitorWindow::~TMonitorWindow()
{
    // The children (the view, a capture's loader) use the model, which may
    // go with this window: they go first.
    const QObjectList children = this->children();
    // Left to the base class, the children would go only after this class's members, ownModel_
    // among them. The loop runs over a copy of the list because each deleted child takes itself
    // out of its parent's.
    qDeleteAll(children);
}

TMonitorWindow::TMonitorWindow(TMonitorModel& model, QWidget* parent, const QString& title)
    : QWidget(parent, Qt::Window)
    , model_(model)
{
    setObjectName(QStringLiteral("MonitorWindow"));
    setWindowTitle(title);
    resize(760, 480);

    auto* controls = new QHBoxLayout;
    for (int source = 0; source < kMonitorSources; ++source) {
        auto* box = new QCheckBox(QString::fromLatin1(kSourceCaptions[source]), this);
        box->setObjectName(QStringLiteral("SourceBox%1").arg(source));
        box->setChecked(true);
        QPalette colours = box->palette();
        colours.setColor(QPalette::WindowText, MonitorView::SourceColour(source));
        box->setPalette(colours);
        controls->addWidget(box);
        SourceBox[source] = box;
    }
    StampBox = new QComboBox(this);
    StampBox->setObjectName(QStringLiteral("StampBox"));
    StampBox->addItems({QStringLiteral("time of day (ms)"), QStringLiteral("time of day (\u00B5s)"),
                        QStringLiteral("since first row"), QStringLiteral("since previous row")});
    ModeBox = new QComboBox(this);
    ModeBox->setObjectName(QStringLiteral("ModeBox"));
    ModeBox->addItems({QStringLiteral("ASCII"), QStringLiteral("HEX"), QStringLiteral("both")});
    auto* pauseLabel = new QLabel(QStringLiteral("new row after"), this);
    PauseBox = new QSpinBox(this);
    PauseBox->setObjectName(QStringLiteral("PauseBox"));
    PauseBox->setRange(1, 10000);
    PauseBox->setSuffix(QStringLiteral(" ms"));
    // The builder counts in microseconds, the box in whole milliseconds from 1 up. The ApplyRules
    // call at the end of this constructor writes the box's value back, so a builder set to 2500
    // shows 2 and then holds 2000.
    PauseBox->setValue(static_cast<int>(model_.Builder().PauseUs() / 1000));
    SaveButton = new QPushButton(QStringLiteral("&Save as text..."), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    controls->addSpacing(8);
    controls->addWidget(StampBox);
    controls->addWidget(ModeBox);
    controls->addWidget(pauseLabel);
    controls->addWidget(PauseBox);
    controls->addStretch(1);
    controls->addWidget(SaveButton);

    View = new MonitorView(model_, this);
    View->setFont(PixelFont(QStringLiteral("Courier New"), 12));
    NoticeLabel = new QLabel(this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(View, 1);
    layout->addWidget(NoticeLabel);

    // Connected only now, so that filling the boxes above runs no handler before View exists.
    for (int source = 0; source < kMonitorSources; ++source)
        connect(SourceBox[source], &QCheckBox::toggled, this,
                [this, source](bool on) { View->SetSourceShown(source, on); });
    // The item's index is cast straight to the format, so the items of StampBox must stand in the
    // order of the TStampFormat values.
    connect(StampBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { View->SetStampFormat(static_cast<TStampFormat>(index)); });
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] { ApplyRules(); });
    connect(PauseBox, &QSpinBox::valueChanged, this, [this] { ApplyRules(); });
    connect(SaveButton, &QPushButton::clicked, this, ReportingErrors([this] { SaveButtonClick(); }));
    View->OnHold = [this] { UpdateNotices(); };
    // The boxes got their first values before they were connected, so the view and the builder are
    // brought in line by hand. OnRulesChanged cannot be set yet, so nobody is called.
    ApplyRules();
    UpdateNotices();
}

void TMonitorWindow::ApplyRules()
{
    // A combo box with nothing chosen has index -1, which counts as mode 0, ASCII.
    const auto mode = static_cast<std::uint8_t>(std::max(0, ModeBox->currentIndex()));
    const std::int64_t pauseUs = std::int64_t{PauseBox->value()} * 1000;
    const bool lineEnds = mode == 0;
    // Compared before the setters below overwrite the old rules. Going from ASCII to HEX changes
    // the line-end rule and is reported; going from HEX to both changes only the view.
    const bool changed = model_.Builder().PauseUs() != pauseUs || model_.Builder().SplitLineEnds() != lineEnds;
    model_.Builder().SetPauseUs(pauseUs);
    model_.Builder().SetSplitLineEnds(lineEnds);
    View->SetMode(mode);
    if (changed && OnRulesChanged)
        OnRulesChanged();
}

void TMonitorWindow::SetNotice(const QString& text)
{
    notice_ = text;
    UpdateNotices();
}

void TMonitorWindow::UpdateNotices()
{
    // With neither new rows nor a notice the list stays empty, and the joined text clears the
    // label.
    QStringList parts;
    if (const std::size_t fresh = View->NewRows(); fresh > 0)
        parts << QStringLiteral("%1 new rows below (End follows them)").arg(fresh);
    if (!notice_.isEmpty())
        parts << notice_;
    NoticeLabel->setText(parts.join(QStringLiteral("; ")));
}

QString TMonitorWindow::SaveAsText(const QString& path) const
{
    QFile file(path);
    // Truncating drops the file's former content at once, even if a later write fails. A model
    // without rows leaves an empty file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    std::vector<std::uint8_t> bytes;
    std::string chunk;
    for (std::size_t i = 0; i < model_.Size(); ++i) {
        const TMonitorRow& row = model_.Row(i);
        model_.RowBytes(row, bytes);
        chunk += MonitorText::SaveLine(row, bytes);
        // Text is gathered to about 1 MiB (1u << 20 is 1048576 bytes) to spare a write per row.
        // The test for the last row writes the remainder, which is mostly shorter than that.
        if (chunk.size() >= (1u << 20) || i + 1 == model_.Size()) {
            if (file.write(chunk.data(), static_cast<qint64>(chunk.size())) != static_cast<qint64>(chunk.size()))
                return file.errorString();
            chunk.clear();
        }
    }
    // QFile buffers what it is given, so a full disk may show only here or at the close, and both
    // are checked before success is reported.
    if (!file.flush())
        return file.errorString();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}

void TMonitorWindow::SaveButtonClick()
{
    QString path;
    if (saveFileStep_) {
        path = saveFileStep_();
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as text"),
                                            folders_ ? folders_->StartPath(FileKind::Text) : QString(),
                                            QStringLiteral("Text files (*.txt *.log);;All files (*)"));
    }
    if (path.isEmpty())
        return;
    if (folders_)
        folders_->Chose(FileKind::Text, path);
    View->Flush();
    const QString error = SaveAsText(path);
    if (!error.isEmpty())
        Tell(QStringLiteral("The rows could not be saved to \"%1\": %2.").arg(path, error));
}

void TMonitorWindow::Tell(const QString& message)
{
    if (messageStep_) {
        messageStep_(message);
        return;
    }
    // open() returns at once instead of waiting for the answer, so the box lives on the heap and
    // deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Monitor"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("MonitorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TMonitorWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (OnHidden)
        OnHidden();
}
