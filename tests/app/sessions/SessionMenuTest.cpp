/*
 * Drives the open-session and new-session menu items of the main window through the real dialogs
 * and checks the outcome in the window, the port objects and the settings file. SetUp() publishes
 * the two dialogs through global pointers; RunMenu() queues the clicks for a dialog, triggers the
 * item and returns when the dialog has closed. Opening a session replaces the live settings
 * without saving them, while naming a new one saves them and leaves the connection alone.
 */
#include "app/ChannelPanel.h"
#include "app/sessions/DLGSelect.h"
#include "app/sessions/DlgSess.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"
#include "platform/display/LineDisplay.h"
#include "tests/support/SimulatedDevice.h"
#include "serial/FSerPort.h"
#include "tests/app/sessions/SessionFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

class SessionMenuTest : public SessionWindowTest {
protected:
    void SetUp() override
    {
        SessionWindowTest::SetUp();
        TTermMain* window = fWindow.get();
        // The dialog asks for the session name at call time, through a plain window pointer. It
        // must therefore be destroyed before the window, which TearDown() does by calling the base
        // class last.
        fSelect = std::make_unique<TSelSession>(window->IniEditor(), [window] { return window->SessionName(); });
        fName = std::make_unique<TSessNameDlg>();
        SelSession = fSelect.get();
        SessNameDlg = fName.get();
    }

    void TearDown() override
    {
        // Cleared before the dialogs are deleted, so that the globals do not point at freed
        // objects.
        SelSession = nullptr;
        SessNameDlg = nullptr;
        fName.reset();
        fSelect.reset();
        SessionWindowTest::TearDown();
    }

    // Connects channel 1 and puts bytes into both of its displays.
    void ConnectAndFill()
    {
        QTest::mouseClick(Controls(1).ComPortBtn, Qt::LeftButton);
        ASSERT_TRUE(fSim[0]->IsOpen());
        fWindow->AppendReceived(1, 'r');
        fWindow->Channel(1).Data().RecordTx('t');
        fWindow->Channel(1).Data().RenderTxByte('t');
    }

    // Picks a combo item as the user does, so its change handler runs.
    static void Pick(QComboBox* combo, int index)
    {
        // setCurrentIndex() alone does not emit activated(), which Qt reserves for a choice by the
        // user.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Runs a menu item whose handler shows `dialog` modally; `act` works the
    // dialog's controls while it is open and must close it. A dialog left
    // open is rejected, so the test fails instead of hanging.
    void RunMenu(QAction* item, QDialog& dialog, const std::function<void()>& act)
    {
        bool sawModal = false;
        bool leftOpen = false;
        // Queued before trigger(), which blocks in the dialog's event loop; the timer fires inside
        // it. If the handler shows no dialog, sawModal stays false and the test fails.
        QTimer::singleShot(0, &dialog, [&] {
            sawModal = dialog.isVisible() && dialog.isModal();
            act();
            if (dialog.isVisible()) {
                leftOpen = true;
                dialog.reject();
            }
        });
        item->trigger();
        EXPECT_TRUE(sawModal);
        EXPECT_FALSE(leftOpen);
    }

    void ClickSession(const QString& text)
    {
        const QList<QListWidgetItem*> found = fSelect->SessionList->findItems(text, Qt::MatchExactly);
        // Exactly one hit is wanted, so a session listed twice fails here too.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget, whose frame would shift it.
        const QRect rect = fSelect->SessionList->visualItemRect(found.front());
        QTest::mouseClick(fSelect->SessionList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    std::unique_ptr<TSelSession> fSelect;
    std::unique_ptr<TSessNameDlg> fName;
};

// ---------------------------------------------------------------- open Session

TEST_F(SessionMenuTest, OpeningAChosenSessionAppliesItWithoutSavingTheOldOne)
{
    fIni.List({QStringLiteral("noname"), QStringLiteral("lab")});
    // The values are combo positions, not rates: entry 12 is 115200 baud, checked below in both
    // the combo and the port. Mode 1 comes back as the checked hex box.
    fReader.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    fReader.WriteInt(QStringLiteral("lab"), QStringLiteral("Mode1"), 1);
    ShowAndPaint();
    Pick(Controls(1).BaudCombo, 3);
    ConnectAndFill();
    // Taken after the baud choice, so any write caused by opening the other session shows as a
    // difference.
    const QByteArray before = fIni.Bytes();

    RunMenu(fWindow->openSessionItem, *fSelect, [&] {
        ClickSession(QStringLiteral("lab"));
        QTest::mouseClick(fSelect->OKBtn, Qt::LeftButton);
    });

    EXPECT_EQ(fWindow->SessionName(), QStringLiteral("lab"));
    EXPECT_EQ(fWindow->windowTitle(), QStringLiteral("Norvik Dual Terminal [lab]"));
    EXPECT_EQ(Controls(1).BaudCombo->currentText(), QStringLiteral("115200Bd"));
    EXPECT_EQ(fForm->ComPort1.BaudRate(), br115200);
    EXPECT_TRUE(Controls(1).HEXcheck->isChecked());
    // Applying disconnected the channel and emptied it.
    EXPECT_FALSE(fSim[0]->IsOpen());
    EXPECT_FALSE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 0);
    EXPECT_EQ(Controls(1).InputList->Lines().Count(), 0);
    // The choice of 1200 baud under "noname" was not saved.
    EXPECT_EQ(fIni.Bytes(), before);
}

TEST_F(SessionMenuTest, OpeningTheCurrentSessionAgainDiscardsItsChanges)
{
    fIni.List({QStringLiteral("noname")});
    ShowAndPaint();
    // An unsaved change. The file lists "noname" but holds no settings for it, so opening it again
    // must bring back the default parity.
    Pick(Controls(2).ParityCombo, 1);
    RunMenu(fWindow->openSessionItem, *fSelect, [&] {
        ClickSession(QStringLiteral("noname"));
        QTest::mouseClick(fSelect->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Controls(2).ParityCombo->currentText(), QStringLiteral("none"));
    EXPECT_EQ(fForm->ComPort2.ParityBits(), prNone);
}

TEST_F(SessionMenuTest, CancellingTheSelectionChangesNothing)
{
    fIni.List({QStringLiteral("noname"), QStringLiteral("lab")});
    fReader.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    ShowAndPaint();
    ConnectAndFill();

    RunMenu(fWindow->openSessionItem, *fSelect, [&] {
        ClickSession(QStringLiteral("lab"));
        // The row is selected but not confirmed; had it been applied, the combo would show
        // 115200Bd instead of 9600Bd.
        QTest::mouseClick(fSelect->CancelBtn, Qt::LeftButton);
    });

    EXPECT_EQ(fWindow->SessionName(), QStringLiteral("noname"));
    EXPECT_EQ(fWindow->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    EXPECT_EQ(Controls(1).BaudCombo->currentText(), QStringLiteral("9600Bd"));
    EXPECT_TRUE(fSim[0]->IsOpen());
    EXPECT_TRUE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 1);
}

TEST_F(SessionMenuTest, ADeletedSessionStaysDeletedAfterCancel)
{
    fIni.List({QStringLiteral("noname"), QStringLiteral("lab"), QStringLiteral("field")});
    fReader.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    fReader.WriteInt(QStringLiteral("field"), QStringLiteral("Baud1"), 11);
    ShowAndPaint();

    RunMenu(fWindow->openSessionItem, *fSelect, [&] {
        ClickSession(QStringLiteral("lab"));
        QTest::mouseClick(fSelect->DelBtn, Qt::LeftButton);
        // Deletion takes effect with its own button, and Cancel does not undo it: both the entry
        // in the list and the section with the settings are gone.
        QTest::mouseClick(fSelect->CancelBtn, Qt::LeftButton);
    });

    EXPECT_EQ(fIni.Listed(), (QStringList{"noname", "field"}));
    EXPECT_EQ(fIni.Sections(), (QStringList{"Sessions", "field"}));
    EXPECT_EQ(fWindow->SessionName(), QStringLiteral("noname"));

    // The next showing no longer offers it.
    RunMenu(fWindow->openSessionItem, *fSelect, [&] {
        EXPECT_TRUE(fSelect->SessionList->findItems(QStringLiteral("lab"), Qt::MatchExactly).isEmpty());
        QTest::mouseClick(fSelect->CancelBtn, Qt::LeftButton);
    });
}

// ---------------------------------------------------------------- new Session

TEST_F(SessionMenuTest, ANewSessionSavesTheCurrentSettingsAndKeepsEverythingElse)
{
    ShowAndPaint();
    // Entry 8 differs from the starting entry 6, so the value read back must come from this
    // choice.
    Pick(Controls(1).BaudCombo, 8);
    QTest::mouseClick(Controls(2).DTRbtn, Qt::LeftButton);
    QTest::mouseClick(Controls(2).BothCheck, Qt::LeftButton);
    ConnectAndFill();

    RunMenu(fWindow->newSession1, *fName, [&] {
        QTest::keyClicks(fName->SessEdit, "bench");
        QTest::mouseClick(fName->OKBtn, Qt::LeftButton);
    });

    EXPECT_EQ(fWindow->SessionName(), QStringLiteral("bench"));
    // SessionName() already gives the new name here while the title still shows the old one.
    EXPECT_EQ(fWindow->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    EXPECT_EQ(fIni.Listed(), QStringList{"bench"});
    // -100 is what a missing key would return, so an absent entry cannot pass as a saved one. The
    // flags use the same idea, with the opposite of the expected value as the default.
    EXPECT_EQ(fReader.ReadInt(QStringLiteral("bench"), QStringLiteral("Baud1"), -100), 8);
    EXPECT_TRUE(fReader.ReadBool(QStringLiteral("bench"), QStringLiteral("DTR2"), false));
    EXPECT_EQ(fReader.ReadInt(QStringLiteral("bench"), QStringLiteral("Mode2"), -100), 2);
    EXPECT_EQ(fIni.Sections(), (QStringList{"Sessions", "Options", "bench"}));
    // Nothing else changes: still connected, displays kept.
    EXPECT_TRUE(fSim[0]->IsOpen());
    EXPECT_TRUE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 1);
    EXPECT_EQ(Controls(1).InputList->Lines().Count(), 1);

    // Closing now saves under the new name, not the old one.
    ASSERT_TRUE(fWindow->close());
    EXPECT_EQ(fIni.Listed(), QStringList{"bench"});
}

TEST_F(SessionMenuTest, ANewSessionWithAnExistingNameOverwritesItsSettings)
{
    fIni.List({QStringLiteral("lab")});
    fReader.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    fReader.WriteBool(QStringLiteral("lab"), QStringLiteral("RTS1"), true);
    ShowAndPaint();

    RunMenu(fWindow->newSession1, *fName, [&] {
        // "LAB" finds the entry "lab": names compare without regard to case and the stored
        // spelling stays. The window holds its starting settings, so the 12 becomes 6 and RTS1
        // turns from true to false.
        QTest::keyClicks(fName->SessEdit, "LAB");
        QTest::mouseClick(fName->OKBtn, Qt::LeftButton);
    });

    EXPECT_EQ(fIni.Listed(), QStringList{"lab"});
    EXPECT_EQ(fReader.ReadInt(QStringLiteral("lab"), QStringLiteral("Baud1"), -100), 6);
    EXPECT_FALSE(fReader.ReadBool(QStringLiteral("lab"), QStringLiteral("RTS1"), true));
}

TEST_F(SessionMenuTest, CancellingTheNewSessionSavesNothing)
{
    ShowAndPaint();
    RunMenu(fWindow->newSession1, *fName, [&] {
        QTest::keyClicks(fName->SessEdit, "bench");
        QTest::mouseClick(fName->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(fWindow->SessionName(), QStringLiteral("noname"));
    // Showing the window and cancelling write nothing at all, not even the session list.
    EXPECT_TRUE(fIni.Bytes().isEmpty());
}

} // namespace
