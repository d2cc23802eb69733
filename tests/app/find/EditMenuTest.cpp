// The Edit menu in the main window: its place in the menu bar, its
// per-channel items with their access keys, and Ctrl+F, which opens a find
// bar in a receive display but types a hex digit in the transmit field.
#include "app/find/EditMenu.h"
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/find/FindBar.h"
#include "kit/Korvanemisc.h"
#include "platform/display/LineDisplay.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class EditMenuTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and keeps the test body from running, so the tests can use
    // the window without checking it.
    void SetUp() override
    {
        window = std::make_unique<TTermMain>();
        window->SetCommandLine({});
        ASSERT_TRUE(iniFolder.isValid());
        // Set before show(), so that the window comes up with its settings file in the temporary
        // folder.
        window->IniEditor().SetFileName(iniFolder.filePath(QStringLiteral("Zandrel.ini")));
        window->show();
        // Focus and key events need a window that is really on screen; the tests below depend on
        // both.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Declared before the window and therefore destroyed after it: the folder still exists while
    // the window is being torn down.
    QTemporaryDir iniFolder;
    std::unique_ptr<TTermMain> window;
};

TEST_F(EditMenuTest, ComesAfterFileWithAnItemPerChannel)
{
    const QList<QAction*> menus = window->menuBar()->actions();
    const auto file = menus.indexOf(window->File1->menuAction());
    const auto edit = menus.indexOf(window->EditMenu().Menu()->menuAction());
    const auto info = menus.indexOf(window->Info1->menuAction());
    EXPECT_EQ(window->EditMenu().Menu()->title(), QStringLiteral("&Edit"));
    // indexOf() gives -1 for a missing menu. Without this check a missing File menu and an Edit
    // menu in first place would satisfy edit == file + 1.
    ASSERT_GE(file, 0);
    EXPECT_EQ(edit, file + 1);
    EXPECT_GT(info, edit);

    QMenu* menu = window->EditMenu().Menu();
    ASSERT_EQ(menu->actions().size(), 2);
    for (int channel : {1, 2}) {
        // Channels count from 1, menu actions from 0.
        QAction* submenu = menu->actions()[channel - 1];
        EXPECT_EQ(submenu->text(), QStringLiteral("Channel &%1").arg(channel));
        ASSERT_NE(submenu->menu(), nullptr);
        QAction* find = window->EditMenu().FindItem(channel);
        EXPECT_EQ(find->text(), QStringLiteral("&Find..."));
        EXPECT_TRUE(submenu->menu()->actions().contains(find));
        EXPECT_TRUE(find->isEnabled());
        QAction* save = window->EditMenu().SaveSelectionItem(channel);
        EXPECT_EQ(save->text(), QStringLiteral("&Save selection as..."));
        // Compares the whole list, so an additional item or another order fails as well.
        EXPECT_EQ(submenu->menu()->actions(), (QList<QAction*>{find, save}));
    }
}

TEST_F(EditMenuTest, FindItemOpensThatChannelsBar)
{
    window->EditMenu().FindItem(2)->trigger();
    EXPECT_TRUE(window->EditMenu().Bar(2)->isVisible());
    EXPECT_FALSE(window->EditMenu().Bar(1)->isVisible());
    // The bar lies inside its own channel's panel, not in the main window.
    EXPECT_EQ(window->EditMenu().Bar(2)->parentWidget(), &window->Channel(2));
}

TEST_F(EditMenuTest, CtrlFInAReceiveDisplayOnly)
{
    LineDisplay* receive = window->Channel(1).Controls().OutPutList;
    receive->setFocus();
    QTest::keyClick(receive, Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = window->EditMenu().Bar(1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->PatternField->hasFocus());
    // Esc closes it again.
    QTest::keyClick(bar->PatternField, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());

    LineDisplay* transmit = window->Channel(1).Controls().InputList;
    // A disabled widget takes neither focus nor keys, so the field is enabled for the test.
    transmit->setEnabled(true);
    transmit->setFocus();
    QTest::keyClick(transmit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
