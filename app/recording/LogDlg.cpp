/*
 * Lays out the log dialog by hand and exchanges its contents with the caller as one TLogChoice.
 * SetChoice fills the widgets and Choice reads them back; no second copy of the values is kept.
 * The OK button follows the file field, whether the text is typed, browsed for or set by code. The
 * browse folder matters only while that field is empty.
 */
#include "app/recording/LogDlg.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QRadioButton* Radio(const char* name, const QString& caption, QWidget* parent, QButtonGroup* group,
                    QHBoxLayout* row)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    // All four radio buttons have the dialog as parent, and Qt would treat them as a single
    // exclusive set. The group keeps format and mode apart; without it, choosing "raw" would clear
    // "append".
    group->addButton(button);
    row->addWidget(button);
    return button;
}

}

TLogDlg::TLogDlg(int channel, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LogDlg%1").arg(channel));
    setWindowTitle(QStringLiteral("Log channel %1").arg(channel));
    auto* form = new QFormLayout;

    auto* fileRow = new QHBoxLayout;
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName("FileEdit");
    FileEdit->setMinimumWidth(300);
    BrowseBtn = new QToolButton(this);
    BrowseBtn->setObjectName("BrowseBtn");
    BrowseBtn->setText(QStringLiteral("..."));
    fileRow->addWidget(FileEdit);
    fileRow->addWidget(BrowseBtn);
    form->addRow(QStringLiteral("File"), fileRow);

    auto* formatRow = new QHBoxLayout;
    auto* formats = new QButtonGroup(this);
    TextCheck = Radio("TextCheck", QStringLiteral("text"), this, formats, formatRow);
    RawCheck = Radio("RawCheck", QStringLiteral("raw"), this, formats, formatRow);
    form->addRow(QStringLiteral("Format"), formatRow);

    auto* modeRow = new QHBoxLayout;
    auto* modes = new QButtonGroup(this);
    AppendCheck = Radio("AppendCheck", QStringLiteral("append"), this, modes, modeRow);
    ReplaceCheck = Radio("ReplaceCheck", QStringLiteral("replace"), this, modes, modeRow);
    form->addRow(QStringLiteral("Existing file"), modeRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    // The form and button layouts were made without a parent; adding them here gives them to the
    // dialog's layout, which then owns them.
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseBtn, &QToolButton::clicked, this, &TLogDlg::BrowseBtnClick);
    connect(FileEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { OKBtn->setEnabled(!text.trimmed().isEmpty()); });
    // This must stay after the widgets are created, since SetChoice uses the file field, the OK
    // button and the radio buttons. It starts the dialog with no file, text format, append mode
    // and OK disabled.
    SetChoice({});
}

void TLogDlg::SetChoice(const TLogChoice& choice)
{
    FileEdit->setText(choice.Path);
    // Needed besides the textChanged connection, because setText sends no signal when the text
    // stays the same, as with an empty path on a new dialog.
    OKBtn->setEnabled(!choice.Path.trimmed().isEmpty());
    (choice.Format == TLogFormat::Raw ? RawCheck : TextCheck)->setChecked(true);
    (choice.Mode == TRecordFile::TMode::Replace ? ReplaceCheck : AppendCheck)->setChecked(true);
}

// One button of each pair is enough to read, since its group is exclusive. The path is trimmed, in
// line with the test that enables OK.
TLogChoice TLogDlg::Choice() const
{
    return {FileEdit->text().trimmed(), RawCheck->isChecked() ? TLogFormat::Raw : TLogFormat::Text,
            ReplaceCheck->isChecked() ? TRecordFile::TMode::Replace : TRecordFile::TMode::Append};
}

void TLogDlg::BrowseBtnClick()
{
    // Whether an existing file is appended to or replaced is chosen here, not
    // in the file dialog.
    const QString named = FileEdit->text().trimmed();
    // A file already named is offered again, so the picker opens at its place.
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), named.isEmpty() ? browseFolder_ : named,
                                                      {}, nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled picker returns an empty path, and what was typed before stays. A chosen path
    // enables OK through textChanged.
    if (!path.isEmpty())
        FileEdit->setText(path);
}
