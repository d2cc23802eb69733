// The main window with the keyboard alone: every menu and item has an access
// key unique in its menu, F10 and Alt with a menu's key open the menus,
// Ctrl+Q ends the run as closing the window does, and the tab cycle runs
// through every control of both halves, as a screen reader finds it too:
// each stop the focused object of the accessibility tree, named, in its half.
#include "tests/app/ChannelRig.h"

#include "platform/display/LineDisplay.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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

// The focus as a screen reader finds it: the focused interface of the
// window's accessibility tree, its name and the half it lies in.
struct HeardFocus {
    QObject* object = nullptr;
    QString name;
    bool focused = false; // its state says so
    QString half;         // "channel 1", "channel 2", or empty outside the halves
};

HeardFocus FocusInTree(QWidget* window)
{
    HeardFocus heard;
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(window);
    while (focused != nullptr) {
        QAccessibleInterface* inner = focused->focusChild();
        if (inner == nullptr || inner->object() == focused->object())
            break;
        focused = inner;
    }
    if (focused == nullptr)
        return heard;
    heard.object = focused->object();
    heard.name = focused->text(QAccessible::Name);
    heard.focused = focused->state().focused;
    for (QAccessibleInterface* up = focused->parent(); up != nullptr; up = up->parent()) {
        const QString name = up->text(QAccessible::Name);
        if (name == QLatin1String("channel 1") || name == QLatin1String("channel 2")) {
            heard.half = name;
            break;
        }
    }
    return heard;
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

// ---------------------------------------------------------------- tab cycle

struct CycleCase {
    const char* title;
    bool connected;    // the port boxes are disabled, the transmit fields enabled
    bool forward;      // Tab (Ctrl+Tab in the transmit field), else Shift+Tab
    std::uint8_t mode; // the display mode: its radio button is the group's stop
};

void PrintTo(const CycleCase& c, std::ostream* out)
{
    *out << c.title;
}

// The controls Tab visits in one half, in order.
std::vector<QWidget*> HalfInTabOrder(const ChannelControls& c, bool connected, std::uint8_t mode)
{
    QWidget* const modeButton = c.ModeGroup->button(mode);
    std::vector<QWidget*> order;
    if (!connected)
        order.push_back(c.PortCombo);
    for (QWidget* w : std::initializer_list<QWidget*>{c.BaudCombo, c.DataBitsCombo, c.ParityCombo, c.StopBitCombo,
                                                      c.ComPortBtn, c.RTSbtn, c.DTRbtn, c.OutPutList,
                                                      c.ClearInpBtn, c.ClearOutputBtn, modeButton, c.PrnBtn})
        order.push_back(w);
    if (connected)
        order.push_back(c.InputList);
    return order;
}

std::vector<std::string> Names(const std::vector<QWidget*>& widgets)
{
    std::vector<std::string> names;
    for (const QWidget* w : widgets)
        names.push_back(w ? w->objectName().toStdString() : "(none)");
    return names;
}

class TabCycle : public Keyboard, public ::testing::WithParamInterface<CycleCase> {};

// From the first control of channel 1 the keys go through every control of
// both halves, the receive displays and (while connected) the transmit
// fields included, and come back to the start; the mode buttons are one
// stop, at the selected one. In the transmit field Tab
// stays a typed key (it beeps, Part of the field's rules); Ctrl+Tab and
// Ctrl+Shift+Tab leave it.
TEST_P(TabCycle, VisitsEveryControlOfBothHalvesAndComesBack)
{
    const CycleCase& c = GetParam();
    if (c.connected) {
        rig.Connect(1);
        rig.Connect(2, 1);
        ASSERT_TRUE(rig.Channel(1).Connected());
        ASSERT_TRUE(rig.Channel(2).Connected());
    }
    for (int channel : {1, 2})
        rig.Channel(channel).SelectMode(c.mode);
    std::vector<QWidget*> expected = HalfInTabOrder(rig.Controls(1), c.connected, c.mode);
    const std::vector<QWidget*> second = HalfInTabOrder(rig.Controls(2), c.connected, c.mode);
    expected.insert(expected.end(), second.begin(), second.end());
    if (!c.forward)
        std::reverse(expected.begin(), expected.end());
    expected.front()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(expected.front()->hasFocus());

    const Qt::Key tab = c.forward ? Qt::Key_Tab : Qt::Key_Backtab;
    const Qt::KeyboardModifiers shift = c.forward ? Qt::NoModifier : Qt::ShiftModifier;
    std::vector<QWidget*> visited;
    std::vector<HeardFocus> heard;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QWidget* here = QApplication::focusWidget();
        visited.push_back(here);
        heard.push_back(FocusInTree(rig.window.get()));
        const bool transmitField = here == rig.Controls(1).InputList || here == rig.Controls(2).InputList;
        if (transmitField) {
            const int beeps = rig.beeps;
            Type(tab, shift);
            EXPECT_EQ(QApplication::focusWidget(), here) << "Tab is a key of the transmit field";
            EXPECT_EQ(rig.beeps, beeps + 1);
        }
        Type(tab, shift | (transmitField ? Qt::ControlModifier : Qt::NoModifier));
    }
    EXPECT_EQ(Names(visited), Names(expected));
    EXPECT_EQ(QApplication::focusWidget(), expected.front()) << "the cycle closes";

    // Every stop is found in the accessibility tree as the focused object,
    // named and placed in its half.
    std::vector<QWidget*> heardStops;
    for (const HeardFocus& h : heard) {
        auto* widget = qobject_cast<QWidget*>(h.object);
        heardStops.push_back(widget);
        const std::string what = widget ? widget->objectName().toStdString() : std::string("(no widget)");
        EXPECT_FALSE(h.name.isEmpty()) << what << " has no name";
        EXPECT_TRUE(h.focused) << what << " is not in the focused state";
        const int channel = widget && rig.Channel(2).isAncestorOf(widget) ? 2 : 1;
        EXPECT_EQ(h.half.toStdString(), QStringLiteral("channel %1").arg(channel).toStdString()) << what;
    }
    EXPECT_EQ(Names(heardStops), Names(visited));
    EXPECT_TRUE(rig.Channel(1).Data().Transmitted().Empty());
    EXPECT_TRUE(rig.Channel(2).Data().Transmitted().Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TabCycle,
                         ::testing::Values(CycleCase{"disconnected, forward, ASCII", false, true, 0},
                                           CycleCase{"disconnected, backward, ASCII", false, false, 0},
                                           CycleCase{"connected, forward, HEX", true, true, 1},
                                           CycleCase{"connected, backward, both", true, false, 2}),
                         [](const ::testing::TestParamInfo<CycleCase>& param) {
                             return std::string(param.param.connected ? "Connected" : "Disconnected")
                                    + (param.param.forward ? "Forward" : "Backward");
                         });

} // namespace
