// The main window as a screen reader sees it, through Qt's accessibility
// interfaces offscreen: the halves and the combo boxes named after their
// labels, the LEDs named with their on/off state, the displays' visible text
// through the Text interface, and the connect latch's actions doing what a
// click does.
#include "tests/app/ChannelRig.h"
#include "tests/app/ChannelText.h"

#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "platform/gui/Colors.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QSet>

#include <functional>
#include <string>
#include <vector>

namespace {

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(found, nullptr);
    return found;
}

// Every interface below root, depth first.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        visit(child);
        Walk(child, visit);
    }
}

// The interfaces of the window's tree that carry this name.
std::vector<QAccessibleInterface*> Named(QWidget* window, const QString& name)
{
    std::vector<QAccessibleInterface*> found;
    Walk(Accessible(window), [&](QAccessibleInterface* each) {
        if (each->text(QAccessible::Name) == name)
            found.push_back(each);
    });
    return found;
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override { rig.ShowAndPaint(); }

    // The one interface of the tree with this name.
    QAccessibleInterface* Find(const QString& name)
    {
        const std::vector<QAccessibleInterface*> found = Named(rig.window.get(), name);
        EXPECT_EQ(found.size(), 1u) << name.toStdString();
        return found.empty() ? nullptr : found.front();
    }

    ChannelRig rig;
};

struct NamedControl {
    const char* name; // after "channel N "
    QAccessible::Role role;
    std::function<QWidget*(const ChannelControls&)> control;
};

TEST_F(AccessibilityTest, HalvesCombosLedsAndDisplaysAreNamedAfterWhatTheyAre)
{
    const NamedControl controls[] = {
        {"COM port", QAccessible::ComboBox, [](const ChannelControls& c) { return c.PortCombo; }},
        {"baud rate", QAccessible::ComboBox, [](const ChannelControls& c) { return c.BaudCombo; }},
        {"data bits", QAccessible::ComboBox, [](const ChannelControls& c) { return c.DataBitsCombo; }},
        {"handshake", QAccessible::ComboBox, [](const ChannelControls& c) { return c.HskCombo; }},
        {"parity", QAccessible::ComboBox, [](const ChannelControls& c) { return c.ParityCombo; }},
        {"stop bits", QAccessible::ComboBox, [](const ChannelControls& c) { return c.StopBitCombo; }},
        {"connection", QAccessible::Indicator, [](const ChannelControls& c) { return c.LEDcon; }},
        {"CTS", QAccessible::Indicator, [](const ChannelControls& c) { return c.CTSLED; }},
        {"DSR", QAccessible::Indicator, [](const ChannelControls& c) { return c.DSRLED; }},
        {"break", QAccessible::Indicator, [](const ChannelControls& c) { return c.BrkLed; }},
        {"receive display", QAccessible::EditableText, [](const ChannelControls& c) { return c.OutPutList; }},
        {"transmit field", QAccessible::EditableText, [](const ChannelControls& c) { return c.InputList; }},
    };
    // The combo boxes show the same items in both halves ("none" twice): the
    // value must not be their name.
    for (int channel : {1, 2}) {
        rig.Controls(channel).ParityCombo->setCurrentIndex(0);
        rig.Controls(channel).HskCombo->setCurrentIndex(0);
    }
    for (int channel : {1, 2}) {
        const QString half = QStringLiteral("channel %1").arg(channel);
        QAccessibleInterface* halfInterface = Find(half);
        ASSERT_NE(halfInterface, nullptr);
        EXPECT_EQ(halfInterface->object(), &rig.Channel(channel));
        for (const NamedControl& c : controls) {
            const QString name = half + QLatin1Char(' ') + QLatin1String(c.name);
            SCOPED_TRACE(name.toStdString());
            QAccessibleInterface* found = Find(name);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->object(), c.control(rig.Controls(channel)));
            EXPECT_EQ(found->role(), c.role);
        }
    }
    // Every combo box in view has a name of its own, and its value is the
    // item it shows.
    QSet<QString> comboNames;
    int combos = 0;
    Walk(Accessible(rig.window.get()), [&](QAccessibleInterface* each) {
        if (each->role() != QAccessible::ComboBox || each->state().invisible)
            return;
        ++combos;
        comboNames.insert(each->text(QAccessible::Name));
        EXPECT_EQ(each->text(QAccessible::Value), static_cast<QComboBox*>(each->object())->currentText());
    });
    EXPECT_EQ(combos, 12);
    EXPECT_EQ(comboNames.size(), combos);

    // A named box still has its list as child, and its action opens the list.
    QComboBox* baud = rig.Controls(1).BaudCombo;
    QAccessibleInterface* box = Accessible(baud);
    ASSERT_EQ(box->childCount(), 1);
    EXPECT_EQ(box->child(0)->object(), baud->view());
    EXPECT_EQ(box->indexOfChild(box->child(0)), 0);
    EXPECT_TRUE(box->state().collapsed);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(baud->view()->isVisible());
    EXPECT_TRUE(box->state().expanded);
    box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(baud->view()->isVisible());
    // The buttons keep their captions as names.
    EXPECT_EQ(Accessible(rig.Controls(1).ComPortBtn)->text(QAccessible::Name), QStringLiteral("connect"));
    EXPECT_EQ(Accessible(rig.Controls(2).RTSbtn)->text(QAccessible::Name), QStringLiteral("RTS"));
}

// An LED's state is on or off: the connection LED while lit, the CTS and DSR
// LEDs while lit in lime (the line is on).
TEST_F(AccessibilityTest, LedsExposeOnAndOffAsTheirCheckedState)
{
    const ChannelControls& c = rig.Controls(1);
    const auto on = [](TLedCheck* led) { return QAccessible::queryAccessibleInterface(led)->state().checked; };
    const auto value = [](TLedCheck* led) {
        return QAccessible::queryAccessibleInterface(led)->text(QAccessible::Value).toStdString();
    };
    for (TLedCheck* led : {c.LEDcon, c.CTSLED, c.DSRLED, c.BrkLed}) {
        EXPECT_TRUE(Accessible(led)->state().checkable);
        EXPECT_TRUE(Accessible(led)->state().readOnly);
        EXPECT_FALSE(on(led));
        EXPECT_EQ(value(led), "off");
    }
    rig.Sim(1).SetInputs({true, false});
    rig.Connect(1);
    ASSERT_TRUE(rig.Channel(1).Connected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.CTSLED->LedCol() == clLime; }, 5000));
    EXPECT_TRUE(on(c.LEDcon));
    EXPECT_TRUE(on(c.CTSLED));
    EXPECT_EQ(value(c.CTSLED), "on");
    EXPECT_TRUE(c.DSRLED->Checked()) << "lit while connected";
    EXPECT_FALSE(on(c.DSRLED)) << "but red: DSR is off";
    EXPECT_EQ(value(c.DSRLED), "off");

    rig.Sim(1).SetInputs({false, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.DSRLED->LedCol() == clLime; }, 5000));
    EXPECT_FALSE(on(c.CTSLED));
    EXPECT_TRUE(on(c.DSRLED));

    c.ComPortBtn->click();
    ASSERT_FALSE(rig.Channel(1).Connected());
    for (TLedCheck* led : {c.LEDcon, c.CTSLED, c.DSRLED})
        EXPECT_FALSE(on(led)) << led->objectName().toStdString();
}

// The receive display's Text interface holds the lines in view, as drawn.
TEST_F(AccessibilityTest, ReceiveDisplayExposesItsVisibleText)
{
    ChannelData& data = rig.Channel(1).Data();
    LineDisplay* display = rig.Controls(1).OutPutList;
    QAccessibleTextInterface* text = Accessible(display)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(Accessible(display)->state().readOnly);
    EXPECT_TRUE(Accessible(display)->state().multiLine);
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_EQ(text->text(0, -1), QString());

    for (std::uint8_t b : std::string("hello\r\nw\xE9rld"))
        data.AppendReceived(b);
    display->Flush();
    EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8("hello\nw\u00e9rld"));
    EXPECT_EQ(text->text(6, 8), QString::fromUtf8("w\u00e9"));
    EXPECT_EQ(text->characterCount(), 11);

    // Many lines: only those in view, from the first visible one.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    for (char b : many)
        data.AppendReceived(static_cast<std::uint8_t>(b));
    display->Flush();
    const LineStore& lines = display->Lines();
    const int first = display->FirstVisibleLine();
    const int count = display->VisibleLineCount();
    ASSERT_GT(first, 0) << "the display followed the new lines";
    QStringList expected;
    for (int i = first; i < std::min(lines.Count(), first + count); ++i)
        expected << QString::fromLatin1(lines.Line(i).data(), static_cast<qsizetype>(lines.Line(i).size()));
    EXPECT_EQ(text->text(0, text->characterCount()), expected.join(QLatin1Char('\n')));

    // A selection in view is given within that text.
    rig.Controls(1).OutPutList->Lines().SetCaret(first, 1);
    rig.Controls(1).OutPutList->Lines().MoveCaretKeepAnchor({first, 4});
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(text->cursorPosition(), 4);
}

TEST_F(AccessibilityTest, TransmitFieldIsEditableTextWithWhatWasTyped)
{
    rig.Connect(1);
    rig.Channel(1).SendAsTyped(std::vector<std::uint8_t>{'o', 'k'});
    LineDisplay* field = rig.Controls(1).InputList;
    field->Flush();
    QAccessibleInterface* accessible = Accessible(field);
    EXPECT_FALSE(accessible->state().readOnly);
    EXPECT_TRUE(accessible->state().editable);
    ASSERT_NE(accessible->textInterface(), nullptr);
    EXPECT_EQ(accessible->textInterface()->text(0, -1), QStringLiteral("ok"));
}

// "Press" and "Toggle" on the connect latch connect and disconnect as a
// click does; on RTS they drive the line.
TEST_F(AccessibilityTest, LatchActionsDoWhatAClickDoes)
{
    const ChannelControls& c = rig.Controls(1);
    ChannelRig::Choose(c.PortCombo, 0);
    QAccessibleInterface* connect = Accessible(c.ComPortBtn);
    ASSERT_NE(connect->actionInterface(), nullptr);
    const QStringList actions = connect->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()));
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(connect->state().checkable);

    connect->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(c.ComPortBtn->isChecked());
    EXPECT_TRUE(rig.Channel(1).Connected());
    EXPECT_TRUE(rig.Port(1).Connected());
    EXPECT_TRUE(connect->state().checked);
    EXPECT_EQ(rig.window->StatusText(1), QStringLiteral("connected"));

    connect->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(c.ComPortBtn->isChecked());
    EXPECT_FALSE(rig.Channel(1).Connected());
    EXPECT_FALSE(rig.Port(1).Connected());

    connect->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(rig.Channel(1).Connected());
    const bool rts = rig.Sim(1).Output(TOutputLine::Rts);
    Accessible(c.RTSbtn)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(rig.Sim(1).Output(TOutputLine::Rts), !rts);
    EXPECT_EQ(c.RTSbtn->isChecked(), !rts);

    // A disabled button does nothing.
    rig.Controls(2).ComPortBtn->setEnabled(false);
    QAccessibleInterface* disabled = Accessible(rig.Controls(2).ComPortBtn);
    EXPECT_TRUE(
        disabled->actionInterface()->actionNames().filter(QAccessibleActionInterface::toggleAction()).isEmpty());
    disabled->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(rig.Controls(2).ComPortBtn->isChecked());
    EXPECT_FALSE(rig.Channel(2).Connected());
}

} // namespace
