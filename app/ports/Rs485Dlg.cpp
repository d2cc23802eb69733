/*
 * Shows one port's RS-485 settings as a small form and hands back the edited values. The widgets
 * are the only state: the constructor copies the start settings into them, and Settings reads them
 * back whenever it is called. The mode check box decides whether the other fields can be edited,
 * not whether their values count. Ask wraps the whole run, from building the dialog to reading the
 * result.
 */
#include "app/ports/Rs485Dlg.h"

#include "app/controls/OkCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Item 0 is high, item 1 low.
QComboBox* LevelBox(const QString& name, bool high, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // The constructor's index and Settings both rely on this order, so a change here must be made
    // in all three places.
    box->addItems({QStringLiteral("high"), QStringLiteral("low")});
    box->setCurrentIndex(high ? 0 : 1);
    return box;
}

QSpinBox* DelayBox(const QString& name, std::uint32_t ms, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range must come before the value: a new spin box spans 0 to 99, so a start of 150 set
    // first would be cut to 99.
    box->setRange(0, static_cast<int>(kMaxRs485DelayMs));
    box->setSuffix(QStringLiteral(" ms"));
    box->setValue(static_cast<int>(ms));
    return box;
}

}

TRs485Dlg::TRs485Dlg(const QString& portName, const TRs485Settings& start, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Rs485Dlg"));
    setWindowTitle(portName + QStringLiteral(": RS-485"));
    auto* layout = new QVBoxLayout(this);
    enabled_ = new QCheckBox(QStringLiteral("&RS-485 mode: the driver switches RTS around what it sends"), this);
    enabled_->setObjectName(QStringLiteral("Rs485Enabled"));
    enabled_->setChecked(start.Enabled);
    layout->addWidget(enabled_);
    auto* form = new QFormLayout;
    rtsOnSend_ = LevelBox(QStringLiteral("RtsOnSend"), start.RtsOnSend, this);
    rtsAfterSend_ = LevelBox(QStringLiteral("RtsAfterSend"), start.RtsAfterSend, this);
    delayBefore_ = DelayBox(QStringLiteral("DelayBefore"), start.DelayBeforeMs, this);
    delayAfter_ = DelayBox(QStringLiteral("DelayAfter"), start.DelayAfterMs, this);
    form->addRow(QStringLiteral("RTS while sending:"), rtsOnSend_);
    form->addRow(QStringLiteral("RTS after sending:"), rtsAfterSend_);
    form->addRow(QStringLiteral("delay before sending:"), delayBefore_);
    form->addRow(QStringLiteral("delay after sending:"), delayAfter_);
    layout->addLayout(form);
    rxDuringTx_ = new QCheckBox(QStringLiteral("receive while sending"), this);
    rxDuringTx_->setObjectName(QStringLiteral("RxDuringTx"));
    rxDuringTx_->setChecked(start.RxDuringTx);
    layout->addWidget(rxDuringTx_);
    layout->addWidget(MakeOkCancelButtons(*this));
    connect(enabled_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // The connection reports only later changes, so the first state is applied by hand: with the
    // mode off at the start, the fields begin disabled.
    UpdateEnabled();
}

// Disabling a field leaves its value alone, so switching the mode off and on again brings back
// what was entered.
void TRs485Dlg::UpdateEnabled()
{
    const bool on = enabled_->isChecked();
    // The casts give the braced list one element type; with the differing widget pointers its type
    // could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(rtsOnSend_), static_cast<QWidget*>(rtsAfterSend_),
                       static_cast<QWidget*>(delayBefore_), static_cast<QWidget*>(delayAfter_),
                       static_cast<QWidget*>(rxDuringTx_)})
        w->setEnabled(on);
}

// Disabled fields are read as well, so settings with the mode off still carry their levels and
// delays.
TRs485Settings TRs485Dlg::Settings() const
{
    TRs485Settings settings;
    settings.Enabled = enabled_->isChecked();
    settings.RtsOnSend = rtsOnSend_->currentIndex() == 0;
    settings.RtsAfterSend = rtsAfterSend_->currentIndex() == 0;
    settings.DelayBeforeMs = static_cast<std::uint32_t>(delayBefore_->value());
    settings.DelayAfterMs = static_cast<std::uint32_t>(delayAfter_->value());
    settings.RxDuringTx = rxDuringTx_->isChecked();
    return settings;
}

// Closing the window counts as a rejection and gives nullopt, like Cancel. The settings are read
// while the dialog, a local object, still exists.
std::optional<TRs485Settings> TRs485Dlg::Ask(const QString& portName, const TRs485Settings& start, QWidget* parent)
{
    TRs485Dlg dialog(portName, start, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Settings();
}
