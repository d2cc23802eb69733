/*
 * Asks for a name and checks it before the dialog may close, and sets up the window frame used by
 * both session dialogs. OKBtnClick tests the length first, then calls SessionNameProblem with
 * nameEncoding_, so SetNameEncoding has to be called before the check when the names are not held
 * as Latin-1. The first failure is shown in a message box and leaves the dialog open. Only a name
 * that passes both tests reaches newName_, after which accept ends the dialog.
 */
#include "app/sessions/DlgSess.h"

#include "app/controls/Fonts.h"
#include "app/controls/WindowPlacement.h"
#include "app/sessions/SessionName.h"
#include "platform/gui/Colors.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

TSessNameDlg* SessNameDlg = nullptr;

namespace {

// QString counts UTF-16 units, so a character outside the basic plane counts as two.
constexpr qsizetype kMinNameLength = 3;

void ShowError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

} // namespace

void SetUpSessionDialog(QDialog& dialog, const char* name, const QString& caption, QSize clientSize)
{
    dialog.setObjectName(name);
    dialog.setWindowTitle(caption);
    // setWindowFlags replaces the whole set and hides a window already shown, so this function
    // belongs in the constructor, before the first show.
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(clientSize);
    // The palette is copied, changed in one role and set again, which leaves the other colours as
    // they were.
    QPalette face = dialog.palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    dialog.setPalette(face);
    dialog.setAutoFillBackground(true);
}

TSessNameDlg::TSessNameDlg(QWidget* parent)
    : QDialog(parent)
{
    SetUpSessionDialog(*this, "SessNameDlg", "New Session", QSize(313, 144));

    // The frame is created before the label and the edit that lie within its rectangle, since Qt
    // stacks later siblings on top.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setGeometry(8, 8, 297, 89);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);

    Label1 = new QLabel("Enter new Session name", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(42, 26, 147, 16);
    Label1->setFont(PixelFont("MS Sans Serif", 13));

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setGeometry(79, 110, 75, 25);
    OKBtn->setDefault(true);
    // Enter on a focused button presses that button; in the edit it presses OK.
    OKBtn->setAutoDefault(true);

    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(159, 110, 75, 25);
    CancelBtn->setAutoDefault(true);

    SessEdit = new QLineEdit(this);
    SessEdit->setObjectName("SessEdit");
    SessEdit->setGeometry(38, 56, 243, 21);

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, SessEdit);

    // OK goes through OKBtnClick and not straight to accept, so Enter on the default button is
    // checked as well.
    connect(OKBtn, &QPushButton::clicked, this, &TSessNameDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSessNameDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // On the screen, not over the parent as Qt would place it.
    CentreOnScreen(this);
    if (!event->spontaneous())
        FormShow();
}

void TSessNameDlg::FormShow()
{
    // The tab order starts at OKBtn, so the focus is put in the edit to let the user type at once.
    SessEdit->setFocus(Qt::OtherFocusReason);
}

void TSessNameDlg::OKBtnClick()
{
    // The text is not trimmed: " ab" has three characters and passes the length test, but is then
    // refused for its leading blank.
    const QString name = SessEdit->text();
    if (name.size() < kMinNameLength) {
        ShowError(this, QStringLiteral("name too short (at least %1 characters)").arg(kMinNameLength));
        return;
    }
    const QString problem = SessionNameProblem(name, nameEncoding_);
    if (!problem.isEmpty()) {
        ShowError(this, problem);
        return;
    }
    // The name is stored before accept, so it is in place when the caller sees the OK result. A
    // refused or cancelled entry keeps the earlier name.
    newName_ = name;
    accept();
}
