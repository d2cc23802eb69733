// The select-session dialog driven through its own controls, on a real INI
// file: selection rules, deletion, cancelling, and showing it again.
#include "app/sessions/DLGSelect.h"

#include "kit/Korvanemisc.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

QStringList Items(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

class SelSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fIni.SetFileName(fDir.filePath("Zandrel.ini"));
        fIni.SetFileLocation(PathInFileName);
        WriteStartingFile();
    }

    void WriteStartingFile()
    {
        WriteFile("[Sessions]\nnoname= \nLab= \nField= \n[noname]\nPort1=1\n[Lab]\nPort1=2\n"
                  "[Field]\nPort1=3\n[Options]\nHints=True\n");
    }

    void WriteFile(const std::string& content)
    {
        std::ofstream(fIni.FileName().toStdString(), std::ios::binary) << content;
    }

    QStringList Listed()
    {
        QStringList keys;
        fIni.ReadSection("Sessions", keys);
        return keys;
    }

    QStringList Sections()
    {
        QStringList names;
        fIni.ReadAllSections(names);
        return names;
    }

    // Clicks the item with that text, as the user would.
    void ClickItem(const QString& text)
    {
        const QList<QListWidgetItem*> found = fDialog.SessionList->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        const QRect rect = fDialog.SessionList->visualItemRect(found.front());
        QTest::mouseClick(fDialog.SessionList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    bool Selected() const { return !fDialog.SessionList->selectedItems().isEmpty(); }

    QTemporaryDir fDir;
    TIniEditor fIni;
    QString fCurrent = "noname";
    TSelSession fDialog{fIni, [this] { return fCurrent; }};
};

TEST_F(SelSessionTest, ShowingListsTheSessionsWithNothingSelected)
{
    EXPECT_FALSE(fDialog.OKBtn->isEnabled());
    fDialog.show();
    EXPECT_EQ(Items(*fDialog.SessionList), (QStringList{"noname", "Lab", "Field"}));
    EXPECT_FALSE(Selected());
    EXPECT_FALSE(fDialog.OKBtn->isEnabled());
    EXPECT_FALSE(fDialog.DelBtn->isEnabled());
    EXPECT_EQ(fDialog.windowTitle(), "select a Session");
    EXPECT_EQ(fDialog.size(), QSize(480, 265));
}

TEST_F(SelSessionTest, ListShowsTwoColumnsFilledTopToBottom)
{
    QString content = "[Sessions]\n";
    for (int i = 0; i < 30; ++i)
        content += QString("s%1= \n").arg(i, 2, 10, QChar('0'));
    WriteFile(content.toStdString());
    fDialog.show();
    const QRect first = fDialog.SessionList->visualItemRect(fDialog.SessionList->item(0));
    const QRect second = fDialog.SessionList->visualItemRect(fDialog.SessionList->item(1));
    const QRect last = fDialog.SessionList->visualItemRect(fDialog.SessionList->item(29));
    EXPECT_EQ(first.height(), 13);
    EXPECT_EQ(second.left(), first.left());
    EXPECT_GT(second.top(), first.top());
    EXPECT_GT(last.left(), first.left()) << "the items that do not fit go to the second column";
}

TEST_F(SelSessionTest, CurrentSessionInAnyCaseCanBeOpenedButNotDeleted)
{
    const char* spellings[] = {"noname", "NONAME", "NoNaMe"};
    for (const char* current : spellings) {
        SCOPED_TRACE(current);
        fCurrent = current;
        fDialog.show();
        ClickItem("noname");
        EXPECT_TRUE(fDialog.OKBtn->isEnabled());
        EXPECT_FALSE(fDialog.DelBtn->isEnabled());
        EXPECT_EQ(fDialog.ChosenName(), "noname");
        ClickItem("Lab");
        EXPECT_TRUE(fDialog.OKBtn->isEnabled());
        EXPECT_TRUE(fDialog.DelBtn->isEnabled());
        EXPECT_EQ(fDialog.ChosenName(), "Lab");
        fDialog.hide();
    }
}

TEST_F(SelSessionTest, OnlyLettersAToZAreFolded)
{
    WriteFile("[Sessions]\n\xE4rger= \n");
    fCurrent = QString::fromUtf8("\u00c4RGER");
    fDialog.show();
    ClickItem(QString::fromUtf8("\u00e4rger"));
    EXPECT_TRUE(fDialog.DelBtn->isEnabled());
}

TEST_F(SelSessionTest, KeyboardSelectionCountsAsClick)
{
    fDialog.show();
    fDialog.SessionList->setFocus();
    QTest::keyClick(fDialog.SessionList, Qt::Key_Down);
    ASSERT_TRUE(Selected());
    EXPECT_TRUE(fDialog.OKBtn->isEnabled());
    EXPECT_EQ(fDialog.ChosenName(), fDialog.SessionList->selectedItems().front()->text());
}

TEST_F(SelSessionTest, DeleteRemovesKeyAndSectionAndClearsTheSelection)
{
    fDialog.show();
    ClickItem("Lab");
    QTest::mouseClick(fDialog.DelBtn, Qt::LeftButton);
    EXPECT_EQ(Items(*fDialog.SessionList), (QStringList{"noname", "Field"}));
    EXPECT_FALSE(Selected());
    EXPECT_FALSE(fDialog.OKBtn->isEnabled());
    EXPECT_FALSE(fDialog.DelBtn->isEnabled());
    EXPECT_EQ(fDialog.ChosenName(), "Lab");
    EXPECT_EQ(Listed(), (QStringList{"noname", "Field"}));
    EXPECT_EQ(Sections(), (QStringList{"Sessions", "noname", "Field", "Options"}));

    ClickItem("Field");
    QTest::mouseClick(fDialog.DelBtn, Qt::LeftButton);
    QTest::mouseClick(fDialog.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(fDialog.result(), QDialog::Rejected);
    EXPECT_EQ(Listed(), QStringList{"noname"});
    EXPECT_EQ(Sections(), (QStringList{"Sessions", "noname", "Options"}));
}

TEST_F(SelSessionTest, DeletingAListedReservedNameKeepsThatSection)
{
    WriteFile("[Sessions]\nnoname= \nOptions= \n[Options]\nHints=False\n");
    fDialog.show();
    ClickItem("Options");
    QTest::mouseClick(fDialog.DelBtn, Qt::LeftButton);
    EXPECT_EQ(Listed(), QStringList{"noname"});
    EXPECT_FALSE(fIni.ReadBool("Options", "Hints", true));
}

TEST_F(SelSessionTest, MissingFileGivesAnEmptyList)
{
    std::remove(fIni.FileName().toStdString().c_str());
    fDialog.show();
    EXPECT_EQ(fDialog.SessionList->count(), 0);
    EXPECT_FALSE(fDialog.OKBtn->isEnabled());
    EXPECT_FALSE(fDialog.DelBtn->isEnabled());
}

TEST_F(SelSessionTest, ModalShowingsRefillTheListAndOkReturnsTheChoice)
{
    QTimer::singleShot(0, &fDialog, [this] {
        ClickItem("Field");
        QTest::mouseClick(fDialog.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(fDialog.exec(), QDialog::Accepted);
    EXPECT_EQ(fDialog.ChosenName(), "Field");

    fIni.WriteStr("Sessions", "Added", " ");
    QStringList shown;
    QTimer::singleShot(0, &fDialog, [&] {
        shown = Items(*fDialog.SessionList);
        QTest::keyClick(&fDialog, Qt::Key_Escape);
    });
    EXPECT_EQ(fDialog.exec(), QDialog::Rejected);
    EXPECT_EQ(shown, (QStringList{"noname", "Lab", "Field", "Added"}));
    EXPECT_EQ(fDialog.ChosenName(), "Field");
}

} // namespace

namespace {

TEST_F(SelSessionTest, EnterChoosesAndTitleBarCloseCancels)
{
    QTimer::singleShot(0, &fDialog, [this] {
        ClickItem("Lab");
        QTest::keyClick(fDialog.SessionList, Qt::Key_Return);
    });
    EXPECT_EQ(fDialog.exec(), QDialog::Accepted);
    EXPECT_EQ(fDialog.ChosenName(), "Lab");

    QTimer::singleShot(0, &fDialog, [this] {
        ClickItem("Field");
        fDialog.close();
    });
    EXPECT_EQ(fDialog.exec(), QDialog::Rejected);
}

} // namespace

namespace {

// Enter and keypad Enter on the focused control: a focused button presses
// itself, the list presses OK.
struct EnterCase {
    const char* focused;
    Qt::Key key;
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
        WriteStartingFile();
        bool stayedOpen = false;
        QTimer::singleShot(0, &fDialog, [&] {
            fDialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&fDialog));
            ClickItem("Lab");
            auto* focused = fDialog.findChild<QWidget*>(c.focused);
            ASSERT_NE(focused, nullptr);
            focused->setFocus(Qt::TabFocusReason);
            QTest::keyClick(focused, c.key);
            // A button that does not close the dialog leaves it open.
            stayedOpen = fDialog.isVisible();
            if (stayedOpen)
                QTest::keyClick(&fDialog, Qt::Key_Escape);
        });
        EXPECT_EQ(fDialog.exec(), c.result);
        EXPECT_EQ(stayedOpen, c.focused == std::string("DelBtn"));
        EXPECT_EQ(Listed(), c.listedAfter);
        if (c.result == QDialog::Accepted)
            EXPECT_EQ(fDialog.ChosenName(), "Lab");
    }
}

} // namespace
