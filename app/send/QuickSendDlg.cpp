/*
 * Builds one edit for each quick-send slot and moves the strings between these edits and a
 * TQuickSendStrings. SetStrings fills the edits, and Strings reads them back as typed, without a
 * check. OK leads to accept, which asks Problem for the first string that does not parse and
 * closes the dialog only when there is none.
 */
#include "app/send/QuickSendDlg.h"

#include "app/send/SendEscapes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// F10 belongs to the menu bar; its slot cannot be sent from the keyboard.
constexpr int kMenuKeySlot = 10;

} // namespace

TQuickSendDlg::TQuickSendDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QuickSendDlg"));
    setWindowTitle(QStringLiteral("Quick send"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("F1 to F12 (but F10, the menu key) in a transmit field send these "
                                           "strings. Escapes: \\r \\n \\t \\\\ \\xHH."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    for (int slot = 1; slot <= TQuickSendStrings::kSlots; ++slot) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("QuickSendEdit%1").arg(slot));
        auto* label = new QLabel(QStringLiteral("F&%1").arg(slot), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        // The edit is created even for this slot, so edits_ has no null entry and the loops over
        // the slots need no exception. Its stored text is also kept from SetStrings to Strings.
        if (slot == kMenuKeySlot) {
            edit->setEnabled(false);
            edit->setPlaceholderText(QStringLiteral("F10 opens the menu bar"));
        }
        // Slots count from 1 and the array from 0: F3 is at index 2. The pointers do not own the
        // edits; the dialog deletes them as its children.
        edits_[static_cast<std::size_t>(slot - 1)] = edit;
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TQuickSendDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TQuickSendDlg::reject);
    layout->addWidget(buttons);
}

void TQuickSendDlg::SetStrings(const TQuickSendStrings& strings)
{
    for (int slot = 1; slot <= TQuickSendStrings::kSlots; ++slot)
        Edit(slot)->setText(strings.Text(slot));
}

TQuickSendStrings TQuickSendDlg::Strings() const
{
    TQuickSendStrings strings;
    for (int slot = 1; slot <= TQuickSendStrings::kSlots; ++slot)
        strings.SetText(slot, Edit(slot)->text());
    return strings;
}

QString TQuickSendDlg::Problem(int* slot) const
{
    for (int each = 1; each <= TQuickSendStrings::kSlots; ++each) {
        // Every character fits UTF-8: only the escapes are checked here.
        const TEncodedText parsed = ParseSendEscapes(Edit(each)->text(), CharacterSet::Utf8);
        if (parsed.Refusal.isEmpty())
            continue;
        // Written only when a problem is found; a caller that wants just the text passes null.
        if (slot)
            *slot = each;
        // The refusal is inserted last, so a percent sign in it is not taken for a placeholder.
        return QStringLiteral("F%1: %2").arg(each).arg(parsed.Refusal);
    }
    return QString();
}

void TQuickSendDlg::accept()
{
    int slot = 0;
    const QString problem = Problem(&slot);
    if (problem.isEmpty()) {
        QDialog::accept();
        return;
    }
    QMessageBox::warning(this, windowTitle(), problem);
    // slot is valid here because Problem sets it whenever it returns a text; the initial 0 would
    // index outside edits_. The focus moves after the message box has closed, with the text
    // selected for retyping.
    Edit(slot)->setFocus();
    Edit(slot)->selectAll();
}
