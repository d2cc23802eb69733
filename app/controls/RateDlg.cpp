/*
 * Asks the user for a custom baud rate in a modal dialog. Ask builds the dialog, runs it and reads
 * the rate back. The OK button ends in the accept override, which parses the typed text and closes
 * the dialog only when a rate came out, so an accepted dialog has its rate stored.
 */
#include "app/controls/RateDlg.h"

#include "app/controls/OkCancelButtons.h"
#include "platform/gui/Beep.h"
#include "platform/serial/LineSettingTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString RangeText()
{
    return QStringLiteral("a whole rate from %1 to %2 bit/s").arg(kMinCustomBaudRate).arg(kMaxCustomBaudRate);
}

} // namespace

std::optional<unsigned> ParseCustomRate(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    // Letting only 0 to 9 through refuses a sign, a decimal point, blanks between digits and
    // digits of other scripts before the conversion sees them.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong rate = digits.toULongLong(&ok);
    // The range is checked in 64 bits, before narrowing: 4294976896 cast first would wrap to 9600
    // where unsigned has 32 bits.
    if (!ok || rate < kMinCustomBaudRate || rate > kMaxCustomBaudRate)
        return std::nullopt;
    return static_cast<unsigned>(rate);
}

TRateDlg::TRateDlg(unsigned start, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Other rate"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Rate (bit/s), %1:").arg(RangeText()), this);
    layout->addWidget(label);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("RateEdit"));
    edit_->setMaxLength(12);
    if (start != 0)
        edit_->setText(QString::number(start));
    edit_->selectAll();
    label->setBuddy(edit_);
    layout->addWidget(edit_);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("RateProblem"));
    layout->addWidget(problem_);
    // OK runs accept, which checks the rate first.
    layout->addWidget(MakeOkCancelButtons(*this));
}

void TRateDlg::accept()
{
    const auto rate = ParseCustomRate(edit_->text());
    if (!rate) {
        // One arg call with both strings replaces in a single pass, so a typed "%2" is shown as
        // typed.
        problem_->setText(QStringLiteral("\"%1\" is not %2.").arg(edit_->text().trimmed(), RangeText()));
        SystemBeep();
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    rate_ = *rate;
    QDialog::accept();
}

std::optional<unsigned> TRateDlg::Ask(unsigned start, QWidget* parent)
{
    TRateDlg dialog(start, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Rate();
}
