// The select-session dialog driven through its own controls, on a real INI
// file: selection rules, deletion, cancelling, and showing it again.
#include "app/sessions/DLGSelect.h"

#include "kit/Korvanemisc.h"

#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Goes by row index, so the result is in list order whatever column an item is drawn in.
QStringList Items(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// Each test gets a new folder, INI file and dialog. Tests change the file or current_ first and
// then show the dialog, since showing is what fills the list.
class SelSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini_.SetFileName(dir_.filePath("Zandrel.ini"));
        ini_.SetFileLocation(PathInFileName);
        WriteStartingFile();
    }

    void WriteStartingFile()
    {
        // Three listed sessions, each with its section, and an Options section that is not a
        // session and has to survive the deletions.
        WriteFile("[Sessions]\nnoname= \nLab= \nField= \n[noname]\nPort1=1\n[Lab]\nPort1=2\n"
                  "[Field]\nPort1=3\n[Options]\nHints=True\n");
    }

    void WriteFile(const std::string& content)
    {
        // Replaces the whole file. The unnamed stream is destroyed at the end of this statement,
        // which flushes and closes the file before the dialog reads it.
        std::ofstream(ini_.FileName().toStdString(), std::ios::binary) << content;
    }

    // Asks the INI editor and not the list widget, so a deletion is checked in the stored data
    // too.
    QStringList Listed()
    {
        QStringList keys;
        ini_.ReadSection("Sessions", keys);
        return keys;
    }

    QStringList Sections()
    {
        QStringList names;
        ini_.ReadAllSections(names);
        return names;
    }

    // Clicks the item with that text, as the user would.
    void ClickItem(const QString& text)
    {
        const QList<QListWidgetItem*> found = dialog_.SessionList->findItems(text, Qt::MatchExactly);
        // A failed ASSERT leaves only this helper; the calling test goes on, and its own checks
        // run without the click.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The rectangle is in viewport coordinates, so the click must go to the viewport and not
        // to the list.
        const QRect rect = dialog_.SessionList->visualItemRect(found.front());
        QTest::mouseClick(dialog_.SessionList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    bool Selected() const { return !dialog_.SessionList->selectedItems().isEmpty(); }

    // The order of these members matters: dialog_ uses ini_ and current_, so it is built after
    // them and destroyed before them, and the folder is removed last.
    QTemporaryDir dir_;
    TIniEditor ini_;
    QString current_ = "noname";
    // The function reads current_ each time it is called, so a test can change the current session
    // after the dialog is built.
    TSelSession dialog_{ini_, [this] { return current_; }};
};

TEST_F(SelSessionTest, ShowingListsTheSessionsWithNothingSelected)
{
    // OK has to be disabled even before the first showing.
    EXPECT_FALSE(dialog_.OKBtn->isEnabled());
    dialog_.show();
    EXPECT_EQ(Items(*dialog_.SessionList), (QStringList{"noname", "Lab", "Field"}));
    EXPECT_FALSE(Selected());
    EXPECT_FALSE(dialog_.OKBtn->isEnabled());
    EXPECT_FALSE(dialog_.DelBtn->isEnabled());
    EXPECT_EQ(dialog_.windowTitle(), "select a Session");
    EXPECT_EQ(dialog_.size(), QSize(480, 265));
}

TEST_F(SelSessionTest, ListShowsTwoColumnsFilledTopToBottom)
{
    QString content = "[Sessions]\n";
    // Two digits padded with zeros: s00 to s29.
    for (int i = 0; i < 30; ++i)
        content += QString("s%1= \n").arg(i, 2, 10, QChar('0'));
    WriteFile(content.toStdString());
    dialog_.show();
    const QRect first = dialog_.SessionList->visualItemRect(dialog_.SessionList->item(0));
    const QRect second = dialog_.SessionList->visualItemRect(dialog_.SessionList->item(1));
    const QRect last = dialog_.SessionList->visualItemRect(dialog_.SessionList->item(29));
    EXPECT_EQ(first.height(), 13);
    EXPECT_EQ(second.left(), first.left());
    EXPECT_GT(second.top(), first.top());
    // 30 rows of 13 pixels need 390, more than the dialog's whole height of 265, so a single
    // column cannot hold them.
    EXPECT_GT(last.left(), first.left()) << "the items that do not fit go to the second column";
}

TEST_F(SelSessionTest, CurrentSessionInAnyCaseCanBeOpenedButNotDeleted)
{
    const char* spellings[] = {"noname", "NONAME", "NoNaMe"};
    for (const char* current : spellings) {
        SCOPED_TRACE(current);
        current_ = current;
        dialog_.show();
        EXPECT_FALSE(dialog_.DelNote->isVisible()) << "nothing selected: nothing to explain";
        ClickItem("noname");
        EXPECT_TRUE(dialog_.OKBtn->isEnabled());
        EXPECT_FALSE(dialog_.DelBtn->isEnabled());
        // The name comes back as the list spells it, not as current_ does.
        EXPECT_EQ(dialog_.ChosenName(), "noname");
        // The dialog says why the button is grey, whole.
        EXPECT_TRUE(dialog_.DelNote->isVisible());
        EXPECT_EQ(dialog_.DelNote->text(), "the current session cannot be deleted");
        EXPECT_EQ(dialog_.DelBtn->toolTip(), dialog_.DelNote->text());
        // Measures the text wrapped at the label's width; a result larger than the label would
        // mean that part of the sentence is cut off.
        const QRect needed = dialog_.DelNote->fontMetrics().boundingRect(
            dialog_.DelNote->contentsRect(), Qt::TextWordWrap | Qt::AlignHCenter, dialog_.DelNote->text());
        EXPECT_LE(needed.height(), dialog_.DelNote->contentsRect().height());
        EXPECT_LE(needed.width(), dialog_.DelNote->contentsRect().width());
        EXPECT_FALSE(dialog_.DelNote->geometry().intersects(dialog_.OKBtn->geometry()));
        EXPECT_FALSE(dialog_.DelNote->geometry().intersects(dialog_.DelBtn->geometry()));
        ClickItem("Lab");
        EXPECT_TRUE(dialog_.OKBtn->isEnabled());
        EXPECT_TRUE(dialog_.DelBtn->isEnabled());
        EXPECT_EQ(dialog_.ChosenName(), "Lab");
        EXPECT_FALSE(dialog_.DelNote->isVisible());
        EXPECT_TRUE(dialog_.DelBtn->toolTip().isEmpty());
        // Ends this showing, so that the next show() starts with nothing selected, as the check at
        // the top of the loop expects.
        dialog_.hide();
    }
}

TEST_F(SelSessionTest, OnlyLettersAToZAreFolded)
{
    // The byte E4 is the Latin-1 form of the letter that the click below looks for as U+00E4.
    WriteFile("[Sessions]\n\xE4rger= \n");
    current_ = QString::fromUtf8("\u00c4RGER");
    dialog_.show();
    ClickItem(QString::fromUtf8("\u00e4rger"));
    // The names differ only in the case of a letter outside A to Z, so they count as two sessions
    // and this one can be deleted.
    EXPECT_TRUE(dialog_.DelBtn->isEnabled());
}

TEST_F(SelSessionTest, KeyboardSelectionCountsAsClick)
{
    dialog_.show();
    dialog_.SessionList->setFocus();
    QTest::keyClick(dialog_.SessionList, Qt::Key_Down);
    ASSERT_TRUE(Selected());
    EXPECT_TRUE(dialog_.OKBtn->isEnabled());
    // Compared with the selected item, since the test does not fix which row the first Down
    // selects.
    EXPECT_EQ(dialog_.ChosenName(), dialog_.SessionList->selectedItems().front()->text());
}

TEST_F(SelSessionTest, DeleteRemovesKeyAndSectionAndClearsTheSelection)
{
    dialog_.show();
    ClickItem("Lab");
    QTest::mouseClick(dialog_.DelBtn, Qt::LeftButton);
    EXPECT_EQ(Items(*dialog_.SessionList), (QStringList{"noname", "Field"}));
    EXPECT_FALSE(Selected());
    EXPECT_FALSE(dialog_.OKBtn->isEnabled());
    EXPECT_FALSE(dialog_.DelBtn->isEnabled());
    // The chosen name outlives both the selection and the session itself, so it does not tell
    // whether anything is still selected.
    EXPECT_EQ(dialog_.ChosenName(), "Lab");
    EXPECT_EQ(Listed(), (QStringList{"noname", "Field"}));
    EXPECT_EQ(Sections(), (QStringList{"Sessions", "noname", "Field", "Options"}));

    ClickItem("Field");
    QTest::mouseClick(dialog_.DelBtn, Qt::LeftButton);
    QTest::mouseClick(dialog_.CancelBtn, Qt::LeftButton);
    // Cancelling does not bring deleted sessions back: each deletion is stored when the button is
    // pressed.
    EXPECT_EQ(dialog_.result(), QDialog::Rejected);
    EXPECT_EQ(Listed(), QStringList{"noname"});
    EXPECT_EQ(Sections(), (QStringList{"Sessions", "noname", "Options"}));
}

TEST_F(SelSessionTest, DeletingAListedReservedNameKeepsThatSection)
{
    // Here Options is both a listed session and the section holding the program's options;
    // deleting it may remove only the key under Sessions.
    WriteFile("[Sessions]\nnoname= \nOptions= \n[Options]\nHints=False\n");
    dialog_.show();
    ClickItem("Options");
    QTest::mouseClick(dialog_.DelBtn, Qt::LeftButton);
    EXPECT_EQ(Listed(), QStringList{"noname"});
    // The default is true, so false can only come from the stored Hints=False; had the section
    // been removed, this would read true.
    EXPECT_FALSE(ini_.ReadBool("Options", "Hints", true));
}

TEST_F(SelSessionTest, MissingFileGivesAnEmptyList)
{
    // SetUp has already written the file, so it is removed again before the first showing.
    std::remove(ini_.FileName().toStdString().c_str());
    dialog_.show();
    EXPECT_EQ(dialog_.SessionList->count(), 0);
    EXPECT_FALSE(dialog_.OKBtn->isEnabled());
    EXPECT_FALSE(dialog_.DelBtn->isEnabled());
}

TEST_F(SelSessionTest, ModalShowingsRefillTheListAndOkReturnsTheChoice)
{
    // exec() does not return until the dialog closes, so the clicks are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, &dialog_, [this] {
        ClickItem("Field");
        QTest::mouseClick(dialog_.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog_.ChosenName(), "Field");

    // Added between two showings of the same dialog; it appears below only if the second showing
    // reads the file again.
    ini_.WriteStr("Sessions", "Added", " ");
    QStringList shown;
    QTimer::singleShot(0, &dialog_, [&] {
        shown = Items(*dialog_.SessionList);
        QTest::keyClick(&dialog_, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
    EXPECT_EQ(shown, (QStringList{"noname", "Lab", "Field", "Added"}));
    // Nothing was clicked in the cancelled showing, so the earlier choice remains; the caller must
    // go by the result of exec().
    EXPECT_EQ(dialog_.ChosenName(), "Field");
}

} // namespace

namespace {

TEST_F(SelSessionTest, EnterChoosesAndTitleBarCloseCancels)
{
    QTimer::singleShot(0, &dialog_, [this] {
        ClickItem("Lab");
        QTest::keyClick(dialog_.SessionList, Qt::Key_Return);
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog_.ChosenName(), "Lab");

    QTimer::singleShot(0, &dialog_, [this] {
        ClickItem("Field");
        dialog_.close();
    });
    // Closing the window counts as cancelling, even with a session selected.
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
}

} // namespace

namespace {

// Enter and keypad Enter on the focused control: a focused button presses
// itself, the list presses OK.
struct EnterCase {
    // The control's object name, by which findChild looks it up.
    const char* focused;
    Qt::Key key;
    // For DelBtn this is Rejected because the dialog stays open and the test then ends it with
    // Escape.
    QDialog::DialogCode result;
    QStringList listedAfter;
};

TEST_F(SelSessionTest, EnterPressesTheFocusedButtonOrOk)
{
    const EnterCase cases[] = {
        {"SessionList", Qt::Key_Return, QDialog::Accepted, {"noname", "Lab", "Field"}},
        {"SessionList", Qt::Key_Enter, QDialog::Accepted, {"noname", "Lab", "Field"}},
        {"OKBtn", Qt::Key_Return, QDialog::Accepted, {"noname", "Lab", "Field"}},
        {"CancelBtn", Qt::Key_Return, QDialog::Rejected, {"noname", "Lab", "Field"}},
        {"CancelBtn", Qt::Key_Enter, QDialog::Rejected, {"noname", "Lab", "Field"}},
        {"DelBtn", Qt::Key_Return, QDialog::Rejected, {"noname", "Field"}},
        {"DelBtn", Qt::Key_Enter, QDialog::Rejected, {"noname", "Field"}},
        {"DelBtn", Qt::Key_Space, QDialog::Rejected, {"noname", "Field"}},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + " " + QKeySequence(c.key).toString().toStdString());
        // The deleting cases remove Lab, so each round needs the file written afresh.
        WriteStartingFile();
        bool stayedOpen = false;
        // Captures by reference: the callback runs while exec() below is still waiting, so the
        // loop's variables are alive.
        QTimer::singleShot(0, &dialog_, [&] {
            dialog_.activateWindow();
            // Keyboard focus takes effect only in the active window, so the test waits for that
            // before it sets the focus.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
            // Selecting Lab also enables OK and Delete; a disabled button could not take the focus
            // or the key.
            ClickItem("Lab");
            auto* focused = dialog_.findChild<QWidget*>(c.focused);
            ASSERT_NE(focused, nullptr);
            focused->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focused, c.key);
            // A button that does not close the dialog leaves it open.
            stayedOpen = dialog_.isVisible();
            // Without this Escape exec() would never return in the Delete cases.
            if (stayedOpen)
                QTest::keyClick(&dialog_, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog_.exec(), c.result);
        // The std::string makes this a comparison of characters, not of two pointers.
        EXPECT_EQ(stayedOpen, c.focused == std::string("DelBtn"));
        EXPECT_EQ(Listed(), c.listedAfter);
        if (c.result == QDialog::Accepted) {
            EXPECT_EQ(dialog_.ChosenName(), "Lab");
        }
    }
}

} // namespace
