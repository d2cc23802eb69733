/*
 * Builds a fixed-size about dialog in its constructor and centres it whenever it is shown. The
 * widgets are placed by hand in pixels, the labels and picture relative to the framed panel, the
 * button relative to the dialog. Qt parents own them all, so nothing is deleted here. OK only
 * hides the dialog, so one object can be shown again and again.
 */
#include "app/InfoDlg.h"

#include "app/controls/Fonts.h"
#include "app/controls/Pictures.h"
#include "app/controls/WindowPlacement.h"
#include "platform/gui/Colors.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

namespace {

// Size is fitted last, as it depends on the text and font set before; a caller wanting a fixed box
// must set it afterwards.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint pos, int pixels)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(PixelFont(QStringLiteral("MS Sans Serif"), pixels));
    label->move(pos);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    InstallFontSubstitutions();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Norvik Zandrel Info"));
    setFixedSize(298, 254);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette face = palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(face);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // An outer lowered and an inner raised bevel: a groove.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(8, 8, 281, 203);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 65, 57);
    // The picture is stretched to the label's 65 x 57 whatever its own size.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap::fromImage(ProgramIconPicture()));

    ProductName = MakeLabel(Panel1, "ProductName", QStringLiteral("Norvik Zandrel"), {88, 16}, 13);
    Version = MakeLabel(Panel1, "Version", QStringLiteral("Version 1.0"), {88, 40}, 13);

    Comments = MakeLabel(Panel1, "Comments", QStringLiteral("built with the Norvik Korvane component kit"),
                         {8, 104}, 11);
    // Replaces the size fitted to one line: wrapping and centring need a box wider than the text
    // and room for a second line.
    Comments->setGeometry(8, 104, 265, 33);
    Comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Comments->setWordWrap(true);

    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("Norvik"), {8, 148}, 11);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred by hand: 111 + 75 = 186 leaves 112 of the 298 pixels on the right. A new dialog
    // width needs a new x.
    OKButton->setGeometry(111, 222, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs at each show, not just the first, so a dialog the user has moved comes back centred.
void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}
