/*
 * Asks for the two delays used when a file is sent raw. The caller fills in the file name and the
 * starting delays, runs the dialog, and reads the delays back when OK closed it. The spin boxes
 * hold the values themselves, so accepting needs no extra step to store them.
 */
#include "app/send/RawSendDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* DelayBox(QWidget* parent, const QString& name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range limits SetPacing too: QSpinBox clamps what it is given, so 12000 becomes 10000 and
    // -5 becomes 0.
    box->setRange(0, TRawSendDlg::kMaxDelayMs);
    box->setSuffix(QStringLiteral(" ms"));
    return box;
}

} // namespace

TRawSendDlg::TRawSendDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RawSendDlg"));
    setWindowTitle(QStringLiteral("Send file"));
    auto* layout = new QVBoxLayout(this);
    file_ = new QLabel(this);
    layout->addWidget(file_);
    auto* form = new QFormLayout;
    ByteDelay = DelayBox(this, QStringLiteral("ByteDelay"));
    LineDelay = DelayBox(this, QStringLiteral("LineDelay"));
    auto* byteLabel = new QLabel(QStringLiteral("Delay after each &byte:"), this);
    // The buddy makes the label's mnemonic, Alt+B, move the focus to the spin box.
    byteLabel->setBuddy(ByteDelay);
    auto* lineLabel = new QLabel(QStringLiteral("Delay after each &line end:"), this);
    lineLabel->setBuddy(LineDelay);
    form->addRow(byteLabel, ByteDelay);
    form->addRow(lineLabel, LineDelay);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TRawSendDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TRawSendDlg::reject);
    layout->addWidget(buttons);
}

TRawPacing TRawSendDlg::Pacing() const
{
    return {ByteDelay->value(), LineDelay->value()};
}

void TRawSendDlg::SetPacing(TRawPacing pacing)
{
    ByteDelay->setValue(pacing.ByteDelayMs);
    LineDelay->setValue(pacing.LineDelayMs);
}

void TRawSendDlg::SetFileName(const QString& name)
{
    file_->setText(QStringLiteral("File: %1").arg(name));
}
