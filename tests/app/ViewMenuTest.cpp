// The View menu: its place in the menu bar, access keys, per-channel hold and
// text options, and what they do to the channel (Scroll Lock holds too).
#include "app/ViewMenu.h"

#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/ReceiveHold.h"
#include "app/display/ChannelData.h"
#include "app/find/EditMenu.h"
#include "app/send/SendMenu.h"
#include "app/transmit/TransmitInput.h"
#include "kit/Korvanemisc.h"
#include "platform/display/LineDisplay.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

namespace {

// Each test gets a main window with no ports attached; received bytes are handed straight to the
// window. The window stays hidden unless a test shows it.
class ViewMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TTermMain>();
        window->SetCommandLine({});
        ASSERT_TRUE(iniFolder.isValid());
        // The settings file lies in a folder made for this test, so no settings of the user or of
        // another test come into play.
        window->IniEditor().SetFileName(iniFolder.filePath(QStringLiteral("Zandrel.ini")));
    }
    TViewMenu& Menu() { return window->ViewMenu(); }
    void Receive(int channel, const std::string& bytes)
    {
        window->AppendReceived(channel, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Returns the first output line as UTF-8. Each cell holds one code point, so the cells are
    // gathered as UTF-32 and then converted; a cell with U+00B0 comes back as the bytes C2 B0.
    std::string FirstLine(int channel)
    {
        LineStore& lines = window->Channel(channel).Controls().OutPutList->Lines();
        std::u32string cells;
        lines.ForEachCell(0, [&](const TextCell& cell) { cells.push_back(cell.character); });
        return QString::fromUcs4(cells.data(), static_cast<qsizetype>(cells.size())).toStdString();
    }

    // Declared before the window, so it is destroyed after it and the folder outlives the window
    // that uses it.
    QTemporaryDir iniFolder;
    std::unique_ptr<TTermMain> window;
};

TEST_F(ViewMenuTest, StandsBetweenEditAndSendWithAccessKeys)
{
    const QList<QAction*> menus = window->menuBar()->actions();
    const auto view = menus.indexOf(Menu().View->menuAction());
    // indexOf gives -1 for a menu that is not in the bar, so View must be found before its
    // neighbours are worked out from its position.
    ASSERT_GE(view, 0);
    EXPECT_GT(view, menus.indexOf(window->File1->menuAction()));
    EXPECT_EQ(view, menus.indexOf(window->EditMenu().Menu()->menuAction()) + 1) << "File, Edit, View";
    EXPECT_EQ(view + 1, menus.indexOf(window->SendMenu().Menu->menuAction())) << "View, Send, Info";
    EXPECT_EQ(view + 2, menus.indexOf(window->Info1->menuAction()));
    EXPECT_EQ(Menu().View->title(), QStringLiteral("&View"));
    for (int channel : {1, 2}) {
        const TViewMenu::ChannelItems& items = Menu().Items(channel);
        EXPECT_EQ(items.menu->title(), QStringLiteral("Channel &") + QString::number(channel));
        EXPECT_EQ(items.hold->text(), QStringLiteral("&Hold display"));
        for (QAction* item : {items.latin1, items.utf8, items.showEscapes, items.colours, items.hideEscapes})
            EXPECT_TRUE(item->text().contains(QLatin1Char('&'))) << item->text().toStdString();
        // Each menu's access keys are its own.
        for (QMenu* menu : items.menu->findChildren<QMenu*>()) {
            // Collected afresh for each submenu, since access keys only have to differ among the
            // items of one menu.
            QList<QChar> keys;
            for (QAction* item : menu->actions()) {
                const QString text = item->text();
                const auto at = text.indexOf(QLatin1Char('&'));
                // Demands an access key of every item and makes the index at + 1 below meaningful.
                // A separator has no text and would fail here too.
                ASSERT_GE(at, 0);
                // Compared in lower case because access keys ignore case: "&Hide" and "&hex" would
                // clash on h.
                EXPECT_FALSE(keys.contains(text.at(at + 1).toLower())) << text.toStdString();
                keys.append(text.at(at + 1).toLower());
            }
        }
    }
    EXPECT_TRUE(Menu().Items(1).latin1->isChecked());
    EXPECT_TRUE(Menu().Items(2).showEscapes->isChecked());
}

TEST_F(ViewMenuTest, CharacterSetAndEscapesRedrawTheChannel)
{
    // The literal is split before the C because a hex escape takes every hex digit that follows;
    // unsplit, \xB0C would be read as one escape.
    Receive(2, "\x1B[33m23.5 \xC2\xB0"
               "C");
    // In Latin-1 the bytes C2 B0 are two characters, U+00C2 and U+00B0, which FirstLine returns as
    // C3 82 C2 B0. The escape byte is drawn as a dot and the rest of its sequence as text.
    EXPECT_EQ(FirstLine(2), ".[33m23.5 \xC3\x82\xC2\xB0"
                            "C");
    Menu().Items(2).utf8->trigger();
    Menu().Items(2).colours->trigger();
    EXPECT_EQ(window->Channel(2).Charset(), CharacterSet::Utf8);
    EXPECT_EQ(window->Channel(2).Escapes(), AnsiEscapes::Colours);
    // The new options apply to bytes already received, which have to be drawn again; that is
    // brought to its end before the line is read.
    window->Channel(2).Data().FinishRebuild();
    // Now C2 B0 is one character, and the colour sequence takes up no cells.
    EXPECT_EQ(FirstLine(2), "23.5 \xC2\xB0"
                            "C");
    EXPECT_EQ(window->Channel(1).Charset(), CharacterSet::Latin1) << "the other channel keeps its own";
    Menu().Items(2).hideEscapes->trigger();
    EXPECT_EQ(window->Channel(2).Escapes(), AnsiEscapes::Hide);
    EXPECT_EQ(window->Channel(2).Transmit().Charset(), CharacterSet::Utf8) << "typed characters follow the set";
}

TEST_F(ViewMenuTest, HoldFromTheMenuAndFromScrollLock)
{
    ChannelPanel& channel = window->Channel(1);
    LineDisplay* display = channel.Controls().OutPutList;
    Menu().Items(1).hold->trigger();
    EXPECT_TRUE(channel.Hold().Held());
    Receive(1, "12345");
    EXPECT_EQ(channel.Hold().Text(), QStringLiteral("held: 5 new bytes"));
    // No event loop has run since the bytes came, so the panel still shows the count from when the
    // hold began, while Hold().Text() is already at 5. QTRY_COMPARE then runs the loop until the
    // panel catches up.
    EXPECT_EQ(window->StatusText(0), QStringLiteral("held: 0 new bytes")) << "refreshed a few times a second";
    QTRY_COMPARE(window->StatusText(0), QStringLiteral("held: 5 new bytes"));

    // Sent directly to the display, so the hidden window needs no keyboard focus. The first press
    // releases the hold begun from the menu and the second begins a new one, which shows that key
    // and menu item share one state.
    QKeyEvent scrollLock(QEvent::KeyPress, Qt::Key_ScrollLock, Qt::NoModifier);
    QCoreApplication::sendEvent(display, &scrollLock);
    EXPECT_FALSE(channel.Hold().Held());
    EXPECT_FALSE(Menu().Items(1).hold->isChecked());
    EXPECT_EQ(window->StatusText(0), QString()) << "the panel's notice comes back";
    QCoreApplication::sendEvent(display, &scrollLock);
    EXPECT_TRUE(channel.Hold().Held());
    EXPECT_TRUE(Menu().Items(1).hold->isChecked());
    EXPECT_FALSE(window->Channel(2).Hold().Held());
}

// In the window, in every mode: held, the shown lines and the selection stay
// while bytes arrive and are stored; released, the selection is empty and
// the newest line is in view.
TEST_F(ViewMenuTest, HoldKeepsTheViewWhileBytesArrive)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ChannelPanel& channel = window->Channel(1);
    LineDisplay& display = *channel.Controls().OutPutList;
    LineStore& lines = display.Lines();
    std::string log;
    // Enough lines to overflow the display, so that the view can be scrolled away from the newest
    // data.
    for (int k = 0; k < 200; ++k)
        log += "\x1B[32mI (" + std::to_string(k) + ") boot: line\x1B[0m\r\n";
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Empties the channel so that each mode starts without the bytes of the one before.
        channel.ClearInpBtnClick();
        channel.SelectMode(mode);
        channel.Data().FinishRebuild();
        Receive(1, log);
        display.Flush();
        ASSERT_GT(display.FirstVisibleLine(), 0) << "the newest data in view";
        display.verticalScrollBar()->setValue(3);
        lines.SetCaret(4, 0);
        lines.MoveCaretKeepAnchor({5, 6});
        channel.Hold().SetHeld(true);
        // Taken once the hold is on, so the growth measured below is only what arrived during it.
        const std::size_t stored = channel.Data().Received().Size();
        Receive(1, log);
        // Four bytes with no line break, hence the + 4 in the expected sizes. The count equals
        // this round's bytes in every mode, so each hold starts again from 0.
        Receive(1, "tail");
        display.Flush();
        EXPECT_EQ(display.FirstVisibleLine(), 3);
        EXPECT_EQ(lines.Anchor(), (TextPos{4, 0}));
        EXPECT_EQ(lines.Caret(), (TextPos{5, 6}));
        EXPECT_EQ(channel.Data().Received().Size(), stored + log.size() + 4);
        EXPECT_EQ(channel.Hold().Text(), QStringLiteral("held: %1 new bytes").arg(log.size() + 4));

        channel.Hold().SetHeld(false);
        display.Flush();
        EXPECT_FALSE(lines.HasSelection());
        EXPECT_EQ(display.FirstVisibleLine(), display.verticalScrollBar()->maximum());
        EXPECT_GE(lines.Caret().line, display.FirstVisibleLine());
        EXPECT_EQ(lines.Caret().line, lines.Count() - (mode == 2 ? 2 : 1)) << "in both on the row's hex line";
    }
}

TEST_F(ViewMenuTest, HoldTextLeadsTheNotice)
{
    ChannelPanel& channel = window->Channel(2);
    channel.WriteNotice(QStringLiteral("COM2 (/dev/pts/3): other programs open /dev/pts/4"));
    channel.Hold().SetHeld(true);
    // The hold text is put in front of the notice, not in its place, so the release below leaves
    // the notice exactly as it was written.
    EXPECT_EQ(window->StatusText(2),
              QStringLiteral("held: 0 new bytes | COM2 (/dev/pts/3): other programs open /dev/pts/4"));
    channel.Hold().SetHeld(false);
    EXPECT_EQ(window->StatusText(2), QStringLiteral("COM2 (/dev/pts/3): other programs open /dev/pts/4"));
}

} // namespace
