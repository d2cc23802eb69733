/*
 * Shows the keys of one INI section in a two-column list and lets the user choose or delete one.
 * Each non-spontaneous show event runs FormShow, which fills the list again from ini_ and disables
 * OK and delete. A selection change then runs SessionListClick, which stores the text in
 * chosenName_ and enables the buttons that apply. DelBtnClick removes the item and passes an edit
 * of the INI data to writer_, or applies it to ini_ when no writer is set. Signals of the list are
 * blocked while code changes it, so chosenName_ follows only the user's own selections and
 * deletions.
 */
#include "app/sessions/DLGSelect.h"

#include "app/controls/Fonts.h"
#include "app/controls/WindowPlacement.h"
#include "app/sessions/DlgSess.h"
#include "app/sessions/SessionName.h"
#include "kit/Korvanemisc.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

TSelSession* SelSession = nullptr;

namespace {

// FormShow reads the keys of this section and DelBtnClick erases them, so both must use the same
// name.
constexpr const char* kSessionsSection = "Sessions";
constexpr const char* kCurrentCannotBeDeleted = "the current session cannot be deleted";

// The parent owns the button through Qt's object tree, so the pointer returned is not to be
// deleted by the caller.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Enter on a focused button presses that button; elsewhere it presses OK.
    button->setAutoDefault(true);
    return button;
}

// Two columns of 13-pixel items in the list's 367-pixel width.
constexpr QSize kItemSize((367 - 4) / 2, 13);

} // namespace

TSelSession::TSelSession(TIniEditor& ini, std::function<QString()> currentSessionName, QWidget* parent)
    : QDialog(parent)
    , ini_(ini)
    , currentSessionName_(std::move(currentSessionName))
{
    SetUpSessionDialog(*this, "SelSession", "select a Session", QSize(480, 265));

    OKBtn = MakeButton(this, "OKBtn", "OK", QRect(393, 196, 75, 25));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = MakeButton(this, "CancelBtn", "cancel", QRect(393, 228, 75, 25));

    SessionList = new QListWidget(this);
    SessionList->setObjectName("SessionList");
    SessionList->setGeometry(12, 6, 367, 247);
    // SessionListClick and DelBtnClick take the front of selectedItems as the whole selection,
    // which holds only while one item at most can be selected.
    SessionList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The names stay in the order ReadSection delivered them.
    SessionList->setSortingEnabled(false);
    // Items fill a column top to bottom, then the next one.
    SessionList->setViewMode(QListView::ListMode);
    SessionList->setFlow(QListView::TopToBottom);
    // At 13 pixels an item, no more than 19 rows fit in the height of 247, after which the next
    // column begins.
    SessionList->setWrapping(true);
    SessionList->setResizeMode(QListView::Adjust);
    SessionList->setUniformItemSizes(true);

    DelBtn = MakeButton(this, "DelBtn", "delete Item", QRect(393, 128, 75, 25));
    DelNote = new QLabel(kCurrentCannotBeDeleted, this);
    DelNote->setObjectName("DelNote");
    DelNote->setGeometry(384, 155, 92, 39);
    DelNote->setFont(PixelFont("MS Sans Serif", 11));
    DelNote->setWordWrap(true);
    DelNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DelNote->setVisible(false);

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, SessionList);
    setTabOrder(SessionList, DelBtn);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DelBtn, &QPushButton::clicked, this, &TSelSession::DelBtnClick);
    // This signal also comes when the selection moves by keyboard, so SessionListClick is not
    // limited to mouse clicks.
    connect(SessionList, &QListWidget::itemSelectionChanged, this, &TSelSession::SessionListClick);
}

void TSelSession::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // On the screen, not over the parent as Qt would place it.
    CentreOnScreen(this);
    // A spontaneous event comes from the window system, such as a restore after minimising;
    // filling the list then would lose the user's selection.
    if (!event->spontaneous())
        FormShow();
}

void TSelSession::FormShow()
{
    QStringList names;
    ini_.ReadSection(kSessionsSection, names);
    {
        // Without the blocker, clearing a list with a selection could run SessionListClick in the
        // middle of the refill.
        const QSignalBlocker quiet(SessionList);
        SessionList->clear();
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name, SessionList);
            // The hint is 181 by 13 pixels, so two columns take 362 of the list's 367.
            item->setSizeHint(kItemSize);
        }
        SessionList->clearSelection();
        SessionList->setCurrentRow(-1);
    }
    // The signals were blocked, so the buttons have to be brought in line with the empty selection
    // by hand.
    OKBtn->setEnabled(false);
    ShowDeletable(false, false);
}

void TSelSession::SessionListClick()
{
    const QList<QListWidgetItem*> selected = SessionList->selectedItems();
    if (selected.isEmpty()) {
        OKBtn->setEnabled(false);
        ShowDeletable(false, false);
        return;
    }
    OKBtn->setEnabled(true);
    chosenName_ = selected.front()->text();
    // The current name is asked for at each selection because it can change while the dialog
    // object lives on.
    const bool current = SameSessionName(chosenName_, currentSessionName_());
    ShowDeletable(!current, current);
}

void TSelSession::DelBtnClick()
{
    OKBtn->setEnabled(false);
    const QList<QListWidgetItem*> selected = SessionList->selectedItems();
    if (!selected.isEmpty()) {
        chosenName_ = selected.front()->text();
        {
            const QSignalBlocker quiet(SessionList);
            // takeItem hands the item over to the caller, hence the delete. The pointer in
            // selected is dangling from here on, which is why the text was copied first.
            delete SessionList->takeItem(SessionList->row(selected.front()));
        }
        const QString name = chosenName_;
        // The edit holds its own copy of the name and changes the editor it is given, so it
        // depends on no member of the dialog.
        const TIniEdit erase = [name](TIniEditor& ini) {
            ini.EraseEntry(kSessionsSection, name);
            // A listed name that is also a reserved section ("Sessions",
            // "Options") must not take that section with it.
            if (!IsReservedSessionName(name))
                ini.EraseSection(name);
        };
        if (writer_)
            writer_(QStringLiteral("The session \"%1\" could not be deleted from").arg(name), erase);
        else
            erase(ini_);
    }
    // Taking out a row can make Qt select a neighbour. Clearing that selection keeps a second
    // press of the button from deleting a session the user never picked.
    const QSignalBlocker quiet(SessionList);
    SessionList->clearSelection();
    SessionList->setCurrentRow(-1);
    ShowDeletable(false, false);
}

// Callers pass (false, false) for no selection, (true, false) for another session and (false,
// true) for the current one.
void TSelSession::ShowDeletable(bool deletable, bool currentSelected)
{
    DelBtn->setEnabled(deletable);
    // After "new Session" the new name is the current session: say why its
    // button is grey.
    DelNote->setVisible(currentSelected);
    DelBtn->setToolTip(currentSelected ? QString::fromLatin1(kCurrentCannotBeDeleted) : QString());
}
