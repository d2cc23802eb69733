/*
 * Drives the open-session and new-session menu items through their modal dialogs, then checks the
 * window, the simulated port and the INI file. A test prepares the file, shows the window so that
 * the first paint applies the session, and calls RunMenu, whose queued callback clicks inside the
 * dialog while trigger() is still waiting for it to close. The fixture owns both dialogs and
 * publishes them through the globals SelSession and SessNameDlg, so these are set before a menu
 * item is triggered.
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
#include "tests/app/SessionFixture.h"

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
        TTermMain* window = window_.get();
        // The dialog works on the window's own INI editor and asks for the session name through a
        // callback, so it gets the name current at the time of the call, not the one at
        // construction.
        select_ = std::make_unique<TSelSession>(window->IniEditor(), [window] { return window->SessionName(); });
        name_ = std::make_unique<TSessNameDlg>();
        SelSession = select_.get();
        SessNameDlg = name_.get();
    }

    void TearDown() override
    {
        // The globals are cleared before the dialogs they point to are destroyed, and the dialogs
        // go before the window whose editor the selection dialog was given.
        SelSession = nullptr;
        SessNameDlg = nullptr;
        name_.reset();
        select_.reset();
        SessionWindowTest::TearDown();
    }

    // Connects channel 1 and puts bytes into both of its displays.
    void ConnectAndFill()
    {
        QTest::mouseClick(Controls(1).ComPortBtn, Qt::LeftButton);
        ASSERT_TRUE(sim_[0]->IsOpen());
        // One byte each way gives one line in each display, the count that the tests compare with
        // later.
        window_->AppendReceived(1, 'r');
        window_->Channel(1).Data().RecordTx('t');
        window_->Channel(1).Data().RenderTxByte('t');
    }

    // Picks a combo item as the user does, so its change handler runs.
    static void Pick(QComboBox* combo, int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt sends for a user's choice, so
        // the signal is emitted by hand.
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
        // The work is queued before trigger(), which returns only after the dialog has closed; the
        // timer then fires in the dialog's own event loop. If the callback does not run, sawModal
        // stays false and the check at the end fails.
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
        // The text must be in the list exactly once. The click goes to the viewport because item
        // rectangles are in viewport coordinates.
        const QList<QListWidgetItem*> found = select_->SessionList->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        const QRect rect = select_->SessionList->visualItemRect(found.front());
        QTest::mouseClick(select_->SessionList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    std::unique_ptr<TSelSession> select_;
    std::unique_ptr<TSessNameDlg> name_;
};

// ---------------------------------------------------------------- open Session

TEST_F(SessionMenuTest, OpeningAChosenSessionAppliesItWithoutSavingTheOldOne)
{
    ini_.List({QStringLiteral("noname"), QStringLiteral("lab")});
    reader_.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    reader_.WriteInt(QStringLiteral("lab"), QStringLiteral("Mode1"), 1);
    ShowAndPaint();
    Pick(Controls(1).BaudCombo, 3);
    ConnectAndFill();
    // Taken after the unsaved baud choice and the connect, so equality at the end shows that
    // opening the other session wrote nothing.
    const QByteArray before = ini_.Bytes();

    RunMenu(window_->openSessionItem, *select_, [&] {
        ClickSession(QStringLiteral("lab"));
        QTest::mouseClick(select_->OKBtn, Qt::LeftButton);
    });

    EXPECT_EQ(window_->SessionName(), QStringLiteral("lab"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Norvik Dual Terminal [lab]"));
    EXPECT_EQ(Controls(1).BaudCombo->currentText(), QStringLiteral("115200Bd"));
    EXPECT_EQ(form_->ComPort1.BaudRate(), br115200);
    EXPECT_TRUE(Controls(1).HEXcheck->isChecked());
    // Applying disconnected the channel and emptied it.
    EXPECT_FALSE(sim_[0]->IsOpen());
    EXPECT_FALSE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 0);
    EXPECT_EQ(Controls(1).InputList->Lines().Count(), 0);
    // The choice of 1200 baud under "noname" was not saved.
    EXPECT_EQ(ini_.Bytes(), before);
}

TEST_F(SessionMenuTest, OpeningTheCurrentSessionAgainDiscardsItsChanges)
{
    // The listed noname has no section here, so opening it again loads the defaults and parity
    // goes from index 1 back to none.
    ini_.List({QStringLiteral("noname")});
    ShowAndPaint();
    Pick(Controls(2).ParityCombo, 1);
    RunMenu(window_->openSessionItem, *select_, [&] {
        ClickSession(QStringLiteral("noname"));
        QTest::mouseClick(select_->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Controls(2).ParityCombo->currentText(), QStringLiteral("none"));
    EXPECT_EQ(form_->ComPort2.ParityBits(), prNone);
}

TEST_F(SessionMenuTest, CancellingTheSelectionChangesNothing)
{
    ini_.List({QStringLiteral("noname"), QStringLiteral("lab")});
    reader_.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    ShowAndPaint();
    ConnectAndFill();

    RunMenu(window_->openSessionItem, *select_, [&] {
        ClickSession(QStringLiteral("lab"));
        QTest::mouseClick(select_->CancelBtn, Qt::LeftButton);
    });

    EXPECT_EQ(window_->SessionName(), QStringLiteral("noname"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    // This is the default rate of noname, not the 115200 stored for lab, which was selected but
    // not accepted.
    EXPECT_EQ(Controls(1).BaudCombo->currentText(), QStringLiteral("9600Bd"));
    EXPECT_TRUE(sim_[0]->IsOpen());
    EXPECT_TRUE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 1);
}

TEST_F(SessionMenuTest, ADeletedSessionStaysDeletedAfterCancel)
{
    ini_.List({QStringLiteral("noname"), QStringLiteral("lab"), QStringLiteral("field")});
    reader_.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    reader_.WriteInt(QStringLiteral("field"), QStringLiteral("Baud1"), 11);
    ShowAndPaint();

    RunMenu(window_->openSessionItem, *select_, [&] {
        ClickSession(QStringLiteral("lab"));
        // The deletion reaches the file at once, so the Cancel that follows has nothing to take
        // back.
        QTest::mouseClick(select_->DelBtn, Qt::LeftButton);
        QTest::mouseClick(select_->CancelBtn, Qt::LeftButton);
    });

    EXPECT_EQ(ini_.Listed(), (QStringList{"noname", "field"}));
    // noname is listed but was never saved, so it has no section; the section of lab went together
    // with its list entry.
    EXPECT_EQ(ini_.Sections(), (QStringList{"Sessions", "field"}));
    EXPECT_EQ(window_->SessionName(), QStringLiteral("noname"));

    // The next showing no longer offers it.
    RunMenu(window_->openSessionItem, *select_, [&] {
        EXPECT_TRUE(select_->SessionList->findItems(QStringLiteral("lab"), Qt::MatchExactly).isEmpty());
        QTest::mouseClick(select_->CancelBtn, Qt::LeftButton);
    });
}

// ---------------------------------------------------------------- new Session

TEST_F(SessionMenuTest, ANewSessionSavesTheCurrentSettingsAndKeepsEverythingElse)
{
    ShowAndPaint();
    Pick(Controls(1).BaudCombo, 8);
    QTest::mouseClick(Controls(2).DTRbtn, Qt::LeftButton);
    QTest::mouseClick(Controls(2).BothCheck, Qt::LeftButton);
    ConnectAndFill();

    RunMenu(window_->newSession1, *name_, [&] {
        QTest::keyClicks(name_->SessEdit, "bench");
        QTest::mouseClick(name_->OKBtn, Qt::LeftButton);
    });

    EXPECT_EQ(window_->SessionName(), QStringLiteral("bench"));
    // A new session is saved but not applied, so the title keeps the name from the last apply
    // while SessionName() already gives the new one.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    EXPECT_EQ(ini_.Listed(), QStringList{"bench"});
    // The fallback -100 differs from the expected index, so a missing key cannot pass for a saved
    // one.
    EXPECT_EQ(reader_.ReadInt(QStringLiteral("bench"), QStringLiteral("Baud1"), -100), 8);
    EXPECT_TRUE(reader_.ReadBool(QStringLiteral("bench"), QStringLiteral("DTR2"), false));
    EXPECT_EQ(reader_.ReadInt(QStringLiteral("bench"), QStringLiteral("Mode2"), -100), 2);
    EXPECT_EQ(ini_.Sections(), (QStringList{"Sessions", "Options", "bench"}));
    // Nothing else changes: still connected, displays kept.
    EXPECT_TRUE(sim_[0]->IsOpen());
    EXPECT_TRUE(Controls(1).ComPortBtn->isChecked());
    EXPECT_EQ(Controls(1).OutPutList->Lines().Count(), 1);
    EXPECT_EQ(Controls(1).InputList->Lines().Count(), 1);

    // Closing now saves under the new name, not the old one.
    ASSERT_TRUE(window_->close());
    EXPECT_EQ(ini_.Listed(), QStringList{"bench"});
}

TEST_F(SessionMenuTest, ANewSessionWithAnExistingNameOverwritesItsSettings)
{
    ini_.List({QStringLiteral("lab")});
    reader_.WriteInt(QStringLiteral("lab"), QStringLiteral("Baud1"), 12);
    reader_.WriteBool(QStringLiteral("lab"), QStringLiteral("RTS1"), true);
    ShowAndPaint();

    RunMenu(window_->newSession1, *name_, [&] {
        // Typed in other letter case on purpose: LAB matches the listed lab, so the list gets no
        // second entry and the settings go into the existing section.
        QTest::keyClicks(name_->SessEdit, "LAB");
        QTest::mouseClick(name_->OKBtn, Qt::LeftButton);
    });

    EXPECT_EQ(ini_.Listed(), QStringList{"lab"});
    // Index 6 is the default 9600 baud shown in the window, which replaces the stored 12. The RTS1
    // check below falls back to true, so only a stored False passes it.
    EXPECT_EQ(reader_.ReadInt(QStringLiteral("lab"), QStringLiteral("Baud1"), -100), 6);
    EXPECT_FALSE(reader_.ReadBool(QStringLiteral("lab"), QStringLiteral("RTS1"), true));
}

TEST_F(SessionMenuTest, CancellingTheNewSessionSavesNothing)
{
    ShowAndPaint();
    RunMenu(window_->newSession1, *name_, [&] {
        QTest::keyClicks(name_->SessEdit, "bench");
        QTest::mouseClick(name_->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(window_->SessionName(), QStringLiteral("noname"));
    // Bytes() is empty for a missing file too, so this holds when neither the first paint nor the
    // cancelled dialog has saved.
    EXPECT_TRUE(ini_.Bytes().isEmpty());
}

} // namespace
