// The main window with the keyboard alone: every menu and item has an access
// key unique in its menu, F10 and Alt with a menu's key open the menus, and
// Ctrl+Q ends the run as closing the window does.
#include "tests/app/ChannelRig.h"

#include "platform/display/LineDisplay.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <string>

namespace {

// The access key of a caption ("&File" -> Alt+F); empty without one.
QKeySequence AccessKey(const QString& caption)
{
    return QKeySequence::mnemonic(caption);
}

// Every item of menu, and of its submenus, has an access key unique among
// its siblings.
void ExpectAccessKeys(const QMenu& menu, const std::string& path)
{
    QSet<QKeySequence> seen;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const std::string where = path + " > " + action->text().toStdString();
        const QKeySequence key = AccessKey(action->text());
        EXPECT_FALSE(key.isEmpty()) << where << " has no access key";
        EXPECT_FALSE(seen.contains(key)) << where << " repeats the access key " << key.toString().toStdString();
        seen.insert(key);
        if (action->menu())
            ExpectAccessKeys(*action->menu(), where);
    }
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.ShowAndPaint();
        QApplication::setActiveWindow(rig.window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    }

    void TearDown() override
    {
        // A menu left open by a failed check would take the next test's keys.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // A key typed where the focus is, as the user types it.
    static void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    QMenu* OpenMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    ChannelRig rig;
};

TEST_F(Keyboard, EveryMenuAndItemHasAnAccessKeyUniqueInItsMenu)
{
    QSet<QKeySequence> titles;
    const QList<QAction*> menus = rig.window->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    for (QAction* action : menus) {
        ASSERT_NE(action->menu(), nullptr) << action->text().toStdString() << " is not a menu";
        const QKeySequence key = AccessKey(action->text());
        EXPECT_FALSE(key.isEmpty()) << action->text().toStdString() << " has no access key";
        EXPECT_FALSE(titles.contains(key)) << action->text().toStdString() << " repeats an access key";
        titles.insert(key);
        ExpectAccessKeys(*action->menu(), action->text().toStdString());
    }
}

// F10 opens the first menu wherever the focus is, also in the displays,
// which take every typed character.
TEST_F(Keyboard, F10OpensTheFileMenuFromEveryKindOfControl)
{
    rig.Connect(1);
    ASSERT_TRUE(rig.Channel(1).Connected());
    const ChannelControls& c = rig.Controls(1);
    QWidget* const places[] = {c.BaudCombo, c.ComPortBtn, c.OutPutList, c.InputList, rig.Controls(2).PortCombo};
    for (QWidget* place : places) {
        SCOPED_TRACE(place->objectName().toStdString());
        place->setFocus();
        ASSERT_TRUE(place->hasFocus());
        Type(Qt::Key_F10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenMenu() != nullptr; }, 2000));
        EXPECT_EQ(OpenMenu(), rig.window->File1);
        // Escape closes the menu, a second leaves the menu bar: the focus is back.
        QTest::keyClick(OpenMenu(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return OpenMenu() == nullptr; }, 2000));
        Type(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return place->hasFocus(); }, 2000))
            << QApplication::focusWidget()->objectName().toStdString();
    }
}

// Alt with a menu's access key opens it, and an item's access key then runs
// the item: Alt+I, H switches the hints off, as a click on "show Hints" does.
TEST_F(Keyboard, AccessKeysOpenAMenuAndRunItsItem)
{
    rig.Connect(1);
    rig.Controls(1).InputList->setFocus();
    ASSERT_TRUE(rig.window->ShowHints());
    Type(Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenMenu() != nullptr; }, 2000));
    EXPECT_EQ(OpenMenu(), rig.window->Info1);
    QTest::keyClick(OpenMenu(), Qt::Key_H);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenMenu() == nullptr; }, 2000));
    EXPECT_FALSE(rig.window->ShowHints());
    EXPECT_FALSE(rig.window->showHintsItem->isChecked());
    // Nothing of the keys reached the transmit field.
    EXPECT_TRUE(rig.Channel(1).Data().Transmitted().Empty());

    rig.Controls(2).BaudCombo->setFocus();
    Type(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenMenu() != nullptr; }, 2000));
    EXPECT_EQ(OpenMenu(), rig.window->File1);
}

// Ctrl+Q, even typed in the transmit field that takes every other Ctrl key,
// ends the run as closing the window does: both ports close, the session is
// saved, the window goes.
TEST_F(Keyboard, CtrlQEndsTheRunAsClosingTheWindowDoes)
{
    rig.Connect(1);
    rig.Connect(2, 1);
    ASSERT_TRUE(rig.Channel(1).Connected());
    ASSERT_TRUE(rig.Channel(2).Connected());
    rig.Controls(1).InputList->setFocus();
    Type(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_FALSE(rig.Port(1).Connected());
    EXPECT_FALSE(rig.Port(2).Connected());
    EXPECT_EQ(rig.beeps, 0) << "the key was not typed";
    EXPECT_TRUE(rig.Channel(1).Data().Transmitted().Empty());
    QFile ini(rig.window->IniEditor().IniFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    EXPECT_TRUE(saved.contains("[noname]")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Port2=1")) << saved.toStdString();
}

} // namespace
