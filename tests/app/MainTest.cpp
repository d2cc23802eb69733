/*
 * Drives a whole TTermMain through its real widgets, which are looked up by object name, clicked
 * and then compared with literal tables or with the bytes held in each channel's ChannelData. The
 * fixture gives each test its own window and session file. The window stays hidden until
 * ShowAndPaint, because the first paint reads the command line, applies the session and resets the
 * buffers. Bytes meant to survive in a test that shows the window must therefore be added after
 * that call. Tests of layout, captions and defaults work on the hidden window, while those on
 * tooltips, focus, scrolling and closing show it first. Names carry the channel number as their
 * last character, so one table serves both halves.
 */
#include "app/display/ChannelData.h"
#include "app/ChannelPanel.h"
#include "app/InfoDlg.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/display/LineDisplay.h"
#include "tests/support/SimulatedDevice.h"
#include "serial/FSerPort.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the display's line store into plain strings, so that one comparison covers the line count
// and every text, and a failure prints the whole content. An empty display gives an empty vector.
std::vector<std::string> LinesOf(const LineDisplay* display)
{
    std::vector<std::string> lines;
    for (int i = 0; i < display->Lines().Count(); ++i)
        lines.emplace_back(display->Lines().Line(i));
    return lines;
}

// Every test gets a new window, created but not shown, so the session is still unapplied when the
// test body starts.
class TermMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TTermMain>();
        // The first paint takes the session name from here; the empty list makes it fall back to
        // "noname" unless a test sets arguments before ShowAndPaint.
        window->SetCommandLine({});
        // Sessions go to a file of this test's own, never beside the binary.
        ASSERT_TRUE(iniFolder.isValid());
        // Has to happen before the window is shown or closed, since the first paint applies a
        // session and the close saves one through this editor.
        window->IniEditor().SetFileName(iniFolder.filePath(QStringLiteral("Zandrel.ini")));
    }

    // Brings the window past its first paint. Whatever a test wants that paint to see, such as the
    // command line, must be set before this call.
    void ShowAndPaint()
    {
        window->show();
        // A failed ASSERT returns from this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // repaint() paints before it returns, so the session is applied by the time the caller
        // goes on, without waiting for the event loop.
        window->repaint();
    }

    // Searches all descendants of the window for an object of type T with this exact name. A miss,
    // or an object of another type, is recorded as a failure and returns null. ASSERT cannot be
    // used in a function that returns a value, so a caller that dereferences the result should
    // assert on it first.
    template <typename T>
    T* Find(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Sends the tooltip request a resting mouse pointer would send.
    void RequestTooltip(QWidget* control)
    {
        // The centre lies inside the control whatever its size; the event needs the same point in
        // the control's own and in global coordinates. sendEvent delivers it directly, so the
        // effects can be checked right after the call.
        const QPoint inside(control->width() / 2, control->height() / 2);
        QHelpEvent event(QEvent::ToolTip, inside, control->mapToGlobal(inside));
        QApplication::sendEvent(control, &event);
    }

    // Declared before the window and so destroyed after it: the folder with the session file still
    // exists while the window is torn down.
    QTemporaryDir iniFolder;
    std::unique_ptr<TTermMain> window;
};

// ---------------------------------------------------------------- layout

struct Placement {
    // Full object names, channel number included. The parent is the direct one, and left and top
    // count from its corner, not from the window's.
    std::string name;
    std::string parent;
    int left, top, width, height; // width < 0: size left to the label
    bool enabled;
    std::string caption;          // "" = not checked
};

// The expected layout of one half. Both halves share it except for their names, the left edge of
// the half and three controls that sit 2 pixels further right in channel 2: the Print button, the
// last label and the DTR button.
std::vector<Placement> ChannelPlacements(int channel)
{
    const bool one = channel == 1;
    const std::string n = std::to_string(channel);
    const std::string half = one ? "Panel3" : "Panel5";
    const std::string settings = one ? "Panel1" : "Panel2";
    // Labels are numbered through both halves, nine in each: labelName(8) is "Label9" for channel
    // 1 and "Label18" for channel 2.
    const int label = one ? 1 : 10;
    auto labelName = [&](int i) { return "Label" + std::to_string(label + i); };
    // The numbers depend on each other, so a change to one usually moves others. The second half
    // starts at 453 and is 450 wide, which ends it at 903, the width of the client area. In a half
    // the settings panel ends at 1 + 94 = 95, where the receive display begins. Only the handshake
    // combo and the transmit field start disabled.
    return {
        {half, "Client", one ? 0 : 453, 0, 450, 611, true, ""},
        {settings, half, 1, 1, 448, 94, true, ""},
        {"OutPutList" + n, half, 1, 95, 448, 298, true, ""},
        {"ClearInpBtn" + n, half, 12, 395, 60, 20, true, "clear Rx"},
        {"ClearOutputBtn" + n, half, 80, 395, 60, 20, true, "clear Tx"},
        {"ASCIIcheck" + n, half, 150, 398, 52, 17, true, "ASCII"},
        {"HEXcheck" + n, half, 202, 398, 52, 17, true, "HEX"},
        {"BothCheck" + n, half, 250, 398, 52, 17, true, "both"},
        {"PrnBtn" + n, half, one ? 358 : 360, 395, 70, 20, true, "Print"},
        {"InputList" + n, half, 1, 417, 448, 193, false, ""},
        {labelName(0), settings, 10, 4, -1, -1, true, "COM port"},
        {labelName(1), settings, 108, 4, -1, -1, true, "Baudrate"},
        {labelName(2), settings, 192, 4, -1, -1, true, "Data Bits"},
        {labelName(3), settings, 262, 4, -1, -1, true, "Handshake"},
        {labelName(4), settings, 8, 48, -1, -1, true, "Connection"},
        {labelName(5), settings, 108, 48, -1, -1, true, "Parity"},
        {labelName(6), settings, 190, 48, -1, -1, true, "Stop Bits"},
        {labelName(7), settings, 264, 48, -1, -1, true, "level"},
        {labelName(8), settings, one ? 320 : 322, 48, -1, -1, true, "level"},
        {"PortCombo" + n, settings, 6, 20, 59, 23, true, ""},
        {"BaudCombo" + n, settings, 106, 20, 71, 23, true, ""},
        {"DataBitsCombo" + n, settings, 188, 20, 61, 23, true, ""},
        {"HskCombo" + n, settings, 260, 20, 141, 23, false, ""},
        {"ParityCombo" + n, settings, 106, 64, 71, 23, true, ""},
        {"StopBitCombo" + n, settings, 188, 64, 61, 23, true, ""},
        {"ComPortBtn" + n, settings, 6, 64, 83, 24, true, "connect"},
        {"RTSbtn" + n, settings, 260, 64, 51, 23, true, "RTS"},
        {"DTRbtn" + n, settings, one ? 316 : 318, 64, 51, 23, true, "DTR"},
        {"LEDcon" + n, settings, 66, 19, 25, 25, true, ""},
        {"CTSLED" + n, settings, 408, 4, 33, 40, true, "CTS"},
        {"DSRLED" + n, settings, 408, 48, 33, 40, true, "DSR"},
        {"BrkLed" + n, settings, 376, 48, 33, 40, true, "BRK"},
    };
}

// The controls are found as plain QWidgets, so the kind is probed at run time to reach the right
// caption getter. A widget of no kind listed here yields an empty string, so a table row that
// expects a caption on it fails.
QString CaptionOf(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* led = qobject_cast<const TLedCheck*>(control))
        return led->Caption();
    return {};
}

// Walks the placement table for both channels on the hidden window, which shows that the geometry
// is fixed at creation and does not wait for a layout pass.
TEST_F(TermMainTest, EveryChannelControlHasItsPlaceSizeStateAndCaption)
{
    for (int channel : {1, 2}) {
        for (const Placement& p : ChannelPlacements(channel)) {
            SCOPED_TRACE(p.name);
            auto* control = Find<QWidget>(p.name.c_str());
            // The lines below dereference the control and its parent, so a missing one has to end
            // the test here.
            ASSERT_NE(control, nullptr);
            ASSERT_NE(control->parentWidget(), nullptr);
            EXPECT_EQ(control->parentWidget()->objectName().toStdString(), p.parent);
            EXPECT_EQ(control->pos(), QPoint(p.left, p.top));
            // Labels carry -1 and skip this check, as their size follows from font and text.
            if (p.width >= 0) {
                EXPECT_EQ(control->size(), QSize(p.width, p.height));
            }
            EXPECT_EQ(control->isEnabled(), p.enabled);
            if (!p.caption.empty()) {
                EXPECT_EQ(CaptionOf(control).toStdString(), p.caption);
            }
        }
    }
}

// The channel number is appended to base; the items stand in the order of their indexes.
struct ComboItems {
    const char* base;
    std::vector<const char*> items;
};

// Checks texts, order and look of the drop-down lists. The order is part of the session format,
// not only of the display: a session file with Baud1=12 selects entry 12, here "115200Bd". New
// entries in the middle would shift the meaning of saved numbers.
TEST_F(TermMainTest, CombosOfferTheirItemsAsDropDownListsWithoutSelection)
{
    const ComboItems combos[] = {
        {"PortCombo", {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}},
        {"BaudCombo",
         {"110Bd", "300Bd", "600Bd", "1200Bd", "2400Bd", "4800Bd", "9600Bd", "14400Bd", "19200Bd", "38400Bd",
          "56000Nd", "57600Bd", "115200Bd", "256000Bd", "230400Bd", "460800Bd", "500000Bd", "576000Bd",
          "921600Bd", "1000000Bd", "1152000Bd", "1500000Bd", "2000000Bd", "2500000Bd", "3000000Bd", "3500000Bd",
          "4000000Bd", "other..."}},
        {"DataBitsCombo", {"5 Bits", "6 Bits", "7 Bits", "8 Bits"}},
        {"HskCombo", {"none", "RTS/CTS", "XON/XOFF"}},
        {"ParityCombo", {"none", "odd", "even", "mark", "space"}},
        {"StopBitCombo", {"1 Bit", "1.5 Bits", "2 Bits"}},
    };
    for (int channel : {1, 2}) {
        for (const ComboItems& c : combos) {
            const std::string name = c.base + std::to_string(channel);
            SCOPED_TRACE(name);
            auto* combo = Find<QComboBox>(name.c_str());
            ASSERT_NE(combo, nullptr);
            EXPECT_FALSE(combo->isEditable());
            // -1 is Qt's index for no selection; a value appears only once a session has been
            // applied.
            EXPECT_EQ(combo->currentIndex(), -1);
            // Fatal because the loop runs to the combo's own count: a combo with more entries than
            // the table would read past the end of c.items.
            ASSERT_EQ(combo->count(), static_cast<int>(c.items.size()));
            for (int i = 0; i < combo->count(); ++i) {
                EXPECT_EQ(combo->itemText(i).toStdString(), c.items[static_cast<std::size_t>(i)]);
                EXPECT_EQ(combo->itemData(i, Qt::SizeHintRole).toSize().height(), 15);
            }
            // With at least as many visible rows as entries the list opens in full, without
            // scrolling.
            EXPECT_GE(combo->maxVisibleItems(), combo->count());
            EXPECT_EQ(combo->font().pixelSize(), 12);
            EXPECT_EQ(combo->font().family(), QStringLiteral("Arial"));
        }
    }
}

// What differs between the kinds of LED. The properties that are the same for all of them are
// checked as constants in the loop.
struct LedSetup {
    const char* base;
    const char* caption;
    TOrientType captPos;
    int ledSize;
    TBevelCut ledBevel;
    TColor ledCol;
    int flashTime;
};

// The connection LED has no caption, a larger lamp and a lowered bevel; the three line LEDs share
// one look, except that the break LED is red and flashes for 500 instead of 300.
TEST_F(TermMainTest, LedsAreDarkIndicatorsConfiguredPerKind)
{
    const LedSetup leds[] = {
        {"LEDcon", "", orRight, 11, bvLowered, clLime, 300},
        {"CTSLED", "CTS", orTop, 8, bvRaised, clLime, 300},
        {"DSRLED", "DSR", orTop, 8, bvRaised, clLime, 300},
        {"BrkLed", "BRK", orTop, 8, bvRaised, clRed, 500},
    };
    for (int channel : {1, 2}) {
        for (const LedSetup& l : leds) {
            const std::string name = l.base + std::to_string(channel);
            SCOPED_TRACE(name);
            auto* led = Find<TLedCheck>(name.c_str());
            ASSERT_NE(led, nullptr);
            EXPECT_EQ(led->Caption(), QString::fromLatin1(l.caption));
            EXPECT_EQ(led->CaptPos(), l.captPos);
            EXPECT_EQ(led->LedSize(), l.ledSize);
            EXPECT_EQ(led->LedBevel(), l.ledBevel);
            EXPECT_EQ(led->LedCol(), l.ledCol);
            EXPECT_EQ(led->LedFlashTime(), l.flashTime);
            EXPECT_FALSE(led->Checked());
            // With lcNone, clBtnFace and no bevels the control is meant to look like a lamp on the
            // panel, not like a check box to click.
            EXPECT_EQ(led->CheckMode(), lcNone);
            EXPECT_EQ(led->LedShape(), ledCircle);
            EXPECT_EQ(led->BevelIn(), bvNone);
            EXPECT_EQ(led->BevelOut(), bvNone);
            EXPECT_EQ(led->ColBgnd(), clBtnFace);
            EXPECT_EQ(led->CaptionCol(), clBlack);
        }
    }
}

// Checks the six latching buttons at rest, then clicks two in the same panel to show that they
// form no exclusive group: DTR stays down while RTS goes down and up again.
TEST_F(TermMainTest, LatchingButtonsStartUpAndToggleEachOnItsOwn)
{
    for (const char* name : {"ComPortBtn1", "RTSbtn1", "DTRbtn1", "ComPortBtn2", "RTSbtn2", "DTRbtn2"}) {
        SCOPED_TRACE(name);
        auto* button = Find<LatchButton>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(button->isChecked());
    }
    auto* rts = Find<LatchButton>("RTSbtn1");
    auto* dtr = Find<LatchButton>("DTRbtn1");
    QTest::mouseClick(rts, Qt::LeftButton);
    QTest::mouseClick(dtr, Qt::LeftButton);
    EXPECT_TRUE(rts->isChecked());
    EXPECT_TRUE(dtr->isChecked());
    QTest::mouseClick(rts, Qt::LeftButton);
    EXPECT_FALSE(rts->isChecked()); // all up is allowed
    EXPECT_TRUE(dtr->isChecked());
    // The button of the same name in the other half must not follow.
    EXPECT_FALSE(Find<LatchButton>("RTSbtn2")->isChecked());
}

// Needs no main window: the button is built alone, and only the index of the frame is checked, so
// the pixels of the image do not matter.
TEST(LineSwitchButton, ShowsTheFrameOfItsState)
{
    QWidget parent;
    LatchButton button(QStringLiteral("RTS"), QImage(52, 13, QImage::Format_ARGB32), 4, LatchButton::Latching::Yes,
                       &parent);
    // The four states map to frames 0 for up, 1 for disabled, 2 for pressed and 3 for latched.
    EXPECT_EQ(button.ShownFrame(), 0);
    button.setDown(true);
    EXPECT_EQ(button.ShownFrame(), 2);
    // setDown only changes the pressed look and does not toggle the button, so the latch is set by
    // a separate call.
    button.setDown(false);
    button.setChecked(true);
    EXPECT_EQ(button.ShownFrame(), 3);
    // The button is still checked here, so frame 1 instead of 3 shows that disabled outranks
    // latched.
    button.setEnabled(false);
    EXPECT_EQ(button.ShownFrame(), 1);
}

// ASCII is the starting mode of both halves. A click in channel 1 must release only the buttons of
// that half and also reach its ChannelData, where mode 0 is ASCII and 1 is HEX.
TEST_F(TermMainTest, ModeRadioButtonsAreExclusivePerChannel)
{
    EXPECT_TRUE(Find<QRadioButton>("ASCIIcheck1")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("ASCIIcheck2")->isChecked());
    QTest::mouseClick(Find<QRadioButton>("HEXcheck1"), Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>("HEXcheck1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("ASCIIcheck1")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("ASCIIcheck2")->isChecked());
    EXPECT_EQ(window->Channel(1).Data().Mode(), 1);
    EXPECT_EQ(window->Channel(2).Data().Mode(), 0);
}

// The receive display is read-only and enabled; the transmit field is editable but disabled until
// its channel is connected.
TEST_F(TermMainTest, DisplaysHaveTheirFontsColoursAndModes)
{
    for (const char* name : {"OutPutList1", "OutPutList2"}) {
        auto* display = Find<LineDisplay>(name);
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(display->ReadOnly()) << name;
        EXPECT_EQ(display->palette().color(QPalette::Base), QColor(0x80, 0x80, 0x80)) << name;
        EXPECT_EQ(display->palette().color(QPalette::Text), QColor(Qt::white)) << name;
        EXPECT_EQ(display->font().family(), QStringLiteral("Courier New")) << name;
        EXPECT_EQ(display->font().pixelSize(), 12) << name;
        // Read from the viewport, the child widget of a scroll area that the mouse is really over;
        // the cursor of the display itself would tell nothing.
        EXPECT_EQ(display->viewport()->cursor().shape(), Qt::ArrowCursor) << name;
    }
    for (const char* name : {"InputList1", "InputList2"}) {
        auto* display = Find<LineDisplay>(name);
        ASSERT_NE(display, nullptr);
        EXPECT_FALSE(display->ReadOnly()) << name;
        EXPECT_FALSE(display->isEnabled()) << name;
        // Asks for the Disabled colour group on purpose: the field starts disabled, and a style's
        // own palette would usually turn it grey.
        EXPECT_EQ(display->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::white)) << name;
        EXPECT_EQ(display->font().pixelSize(), 12) << name;
    }
}

// The height is made of the 611 pixel client area, the 25 pixel status bar and the menu bar: 611 +
// 25 = 636. The menu's part depends on style and font, so it is asked for at run time.
TEST_F(TermMainTest, WindowHasFixedClientAreaAndNoMaximizeButton)
{
    const int menuHeight = window->menuBar()->sizeHint().height();
    EXPECT_EQ(window->size(), QSize(903, 636 + menuHeight));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Norvik Dual Terminal"));
    EXPECT_EQ(window->centralWidget()->size(), QSize(903, 611));
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_FALSE(window->windowIcon().isNull());
    // SetUp has already redirected the file name of the fixture's window, so the defaults can only
    // be seen on an untouched one. It is never shown or closed.
    TTermMain fresh;
    EXPECT_EQ(fresh.IniEditor().FileName(), QStringLiteral("Zandrel.ini"));
    EXPECT_EQ(fresh.IniEditor().FileLocation(), ApplicationPath);
}

// The first three panels have fixed widths, 370 + 80 + 370 = 820 pixels, and the fourth lives on
// what is left of 903. Panels 0 and 1 belong to the left half, 2 and 3 to the right.
TEST_F(TermMainTest, StatusBarHasFourPanels)
{
    ShowAndPaint();
    QStatusBar* bar = Find<QStatusBar>("StatusBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isSizeGripEnabled());
    EXPECT_EQ(bar->size(), QSize(903, 25));
    const int widths[3] = {370, 80, 370};
    const char* texts[4] = {"", "disconnected", "", "disconnected"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QLabel* panel = window->StatusPanel(i);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(bar->isAncestorOf(panel));
        if (i < 3) {
            EXPECT_EQ(panel->width(), widths[i]);
        }
        // StatusText is the text as set, panel->text() the text as drawn. They agree here but
        // differ once a hint with a carriage return is shown.
        EXPECT_EQ(window->StatusText(i), QString::fromLatin1(texts[i]));
        EXPECT_EQ(panel->text(), QString::fromLatin1(texts[i]));
    }
    // The last panel takes the rest of the bar, at least its nominal 50 pixels.
    EXPECT_GE(window->StatusPanel(3)->width(), 50);
    QLabel* last = window->StatusPanel(3);
    // Maps the panel's rightmost pixel into the bar; a panel pushed out over the edge would still
    // pass the width check above.
    EXPECT_LE(last->mapTo(bar, QPoint(last->width() - 1, 0)).x(), bar->width() - 1);
    // Its text is not clipped.
    EXPECT_GE(last->contentsRect().width(), last->fontMetrics().horizontalAdvance(last->text()));
}

// Checks captions, ticks and order of the menu items. Only the ends of the File menu are pinned,
// so items may be added between "Ports..." and "Quit", while the Info menu must hold exactly its
// two.
TEST_F(TermMainTest, MenuHasItsItems)
{
    struct Item {
        const char* name;
        const char* caption;
        bool checkable;
    };
    const Item items[] = {
        // The design's captions, each with its access key underlined.
        {"openSessionItem", "&open Session", false},
        {"newSession1", "&new Session", false},
        {"portsItem", "&Ports...", false},
        {"quitItem", "&Quit", false},
        {"showHintsItem", "show &Hints", true},
        {"AboutItem", "&About", false},
    };
    for (const Item& item : items) {
        auto* action = Find<QAction>(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(item.caption));
        EXPECT_EQ(action->isCheckable(), item.checkable);
        // One column serves both checks: the only checkable item in the table starts ticked, and
        // the others cannot be ticked.
        EXPECT_EQ(action->isChecked(), item.checkable);
    }
    EXPECT_EQ(window->File1->title(), QStringLiteral("&File"));
    EXPECT_EQ(window->Info1->title(), QStringLiteral("&Info"));
    // The session and port items come first; the recording items follow
    // them; Quit ends the menu.
    EXPECT_EQ(window->File1->actions().mid(0, 3),
              (QList<QAction*>{window->openSessionItem, window->newSession1, window->portsItem}));
    EXPECT_EQ(window->File1->actions().last(), window->quitItem);
    EXPECT_EQ(window->quitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(window->Info1->actions(), (QList<QAction*>{window->showHintsItem, window->AboutItem}));
}

// ---------------------------------------------------------------- hints

struct HintCase {
    // The hint is written as "short|long". The short part becomes the tooltip, with a carriage
    // return where the line breaks; the long part is kept as a property.
    const char* base;
    const char* hint;
};

// The connection LED is left out because it has no hint. The long part has to be written out, as
// it is not always the short one without its break: for the break LED the wording differs.
const HintCase kHints[] = {
    {"PortCombo", "select the desired\rComPort (1..8)|select the desired ComPort (1..8)"},
    {"BaudCombo", "select the\rbaudrate|select the baudrate"},
    {"DataBitsCombo", "select the\rbyte length|select the byte length"},
    {"ParityCombo", "select the\rparity type|select the parity type"},
    {"StopBitCombo", "select the\rstopp bit count|select the stopp bit count"},
    {"HskCombo", "select the\rhandshake mode|select the handshake mode"},
    {"ComPortBtn", "connect/disconnect\rthe selected ComPort|connect/disconnect the selected ComPort"},
    {"RTSbtn", "switch the\rRTS line|switch the RTS line"},
    {"DTRbtn", "switch the\rDTR line|switch the DTR line"},
    {"OutPutList", "incoming bytes|incoming bytes"},
    {"InputList", "use Ctrl + 0..9 or A..F\rfor Hex input|use Ctrl + 0..9 or A..F for Hex input"},
    {"ClearInpBtn", "clear the above\rreceiver field|clear the above receiver field"},
    {"ClearOutputBtn", "clear the below\rtransmitter field|clear the below transmitter field"},
    {"ASCIIcheck", "switch display\rmode to ASCII|switch display mode to ASCII"},
    {"HEXcheck", "switch display\rmode to HEX|switch display mode to HEX"},
    {"BothCheck", "switch display\rmode to ASCII+HEX|switch display mode to ASCII+HEX"},
    {"PrnBtn", "print the above\rreceiver content|print the above receiver content"},
    {"CTSLED", "state of the\rCTS line|state of the CTS line"},
    {"DSRLED", "state of the\rDSR line|state of the DSR line"},
    {"BrkLed", "break\rreceived|a break was received"},
};

// Splits each hint itself and compares the three places it ends up in. For the baud rate combo the
// tooltip is "select the\nbaudrate" and longHint is "select the baudrate".
TEST_F(TermMainTest, ControlsCarryTheirHints)
{
    for (int channel : {1, 2}) {
        for (const HintCase& h : kHints) {
            const std::string name = h.base + std::to_string(channel);
            SCOPED_TRACE(name);
            auto* control = Find<QWidget>(name.c_str());
            ASSERT_NE(control, nullptr);
            const QString hint = QString::fromLatin1(h.hint);
            const QString shortPart = hint.section(QLatin1Char('|'), 0, 0);
            EXPECT_EQ(control->property("hint").toString(), hint);
            EXPECT_EQ(control->property("longHint").toString(), hint.section(QLatin1Char('|'), 1));
            // The temporary copy is needed because QString::replace changes the string it is
            // called on, and shortPart is const.
            EXPECT_EQ(control->toolTip(), QString(shortPart).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        }
    }
    EXPECT_TRUE(Find<QWidget>("LEDcon1")->toolTip().isEmpty());
    EXPECT_TRUE(Find<QWidget>("Label1")->toolTip().isEmpty());
}

// A tooltip request also writes the short hint to panel 0. The stored text keeps the carriage
// return, the panel draws a blank in its place and the tooltip a line feed, so all three forms are
// checked.
TEST_F(TermMainTest, TooltipIsMirroredInStatusPanelZeroWithItsCarriageReturn)
{
    ShowAndPaint();
    RequestTooltip(Find<QWidget>("BaudCombo1"));
    EXPECT_EQ(window->StatusText(0), QStringLiteral("select the\rbaudrate"));
    EXPECT_EQ(window->StatusPanel(0)->text(), QStringLiteral("select the baudrate"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("select the\nbaudrate"));

    // A control without a tooltip leaves the panel as it is.
    RequestTooltip(Find<QWidget>("Label10"));
    EXPECT_EQ(window->StatusText(0), QStringLiteral("select the\rbaudrate"));
    // Hints go to panel 0 only, even for controls of channel 2 such as Label10.
    EXPECT_TRUE(window->StatusText(2).isEmpty());
    // The tooltip belongs to the application, not to this window, so one left open would still be
    // visible to the next test.
    QToolTip::hideText();
}

TEST_F(TermMainTest, ShowHintsOffStopsTooltipsAndKeepsPanelZero)
{
    ShowAndPaint();
    RequestTooltip(Find<QWidget>("PortCombo2"));
    const QString last = window->StatusText(0);
    // Without a text in the panel the later check that it stays unchanged would prove nothing.
    ASSERT_FALSE(last.isEmpty());
    QToolTip::hideText();
    // Qt may hide a tooltip after a short delay. Going on at once could take the old tooltip for a
    // new one in the check below.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));

    window->showHintsItem->trigger();
    EXPECT_FALSE(window->showHintsItem->isChecked());
    EXPECT_FALSE(window->ShowHints());
    // A control with another hint than PortCombo2, so a request that slipped through would change
    // panel 0.
    RequestTooltip(Find<QWidget>("HEXcheck1"));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(window->StatusText(0), last);

    window->showHintsItem->trigger();
    EXPECT_TRUE(window->showHintsItem->isChecked());
    EXPECT_TRUE(window->ShowHints());
    RequestTooltip(Find<QWidget>("HEXcheck1"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(window->StatusText(0), QStringLiteral("switch display\rmode to HEX"));
    QToolTip::hideText();
}

// QAction::trigger flips the tick of a checkable action by itself. Here the handler is called
// without it and has to turn both the tick and the setting, keeping them equal on each call.
TEST_F(TermMainTest, ShowHintsClickCalledDirectlyTogglesTickAndSetting)
{
    window->showHintsItemClick();
    EXPECT_FALSE(window->showHintsItem->isChecked());
    EXPECT_FALSE(window->ShowHints());
    window->showHintsItemClick();
    EXPECT_TRUE(window->showHintsItem->isChecked());
    EXPECT_TRUE(window->ShowHints());
}

// ---------------------------------------------------------------- first paint

TEST_F(TermMainTest, CreationLeavesNonameAndTheFirstPaintPending)
{
    // Construction and SetUp paint nothing, so the name is still the default and the session not
    // yet applied.
    EXPECT_EQ(window->SessionName(), QStringLiteral("noname"));
    EXPECT_TRUE(window->FirstPaint());
}

TEST_F(TermMainTest, FirstPaintTakesTheNameFromTheCommandLineAndAppliesTheSession)
{
    // Set after SetUp and still honoured, since the arguments are only read at the first paint.
    // Folder and extension are cut off: "C:\\bench\\probe.ses" becomes "probe".
    window->SetCommandLine({QStringLiteral("C:\\bench\\probe.ses")});
    ShowAndPaint();
    EXPECT_FALSE(window->FirstPaint());
    EXPECT_EQ(window->SessionName(), QStringLiteral("probe"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Norvik Dual Terminal [probe]"));
}

TEST_F(TermMainTest, FirstPaintWithoutArgumentsAppliesNoname)
{
    ShowAndPaint();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
}

TEST_F(TermMainTest, LaterPaintsNeverApplyTheSessionAgain)
{
    // Received before the first paint, so it must be gone after it.
    window->AppendReceived(1, 'x');
    ShowAndPaint();
    // The first paint reset the buffers.
    EXPECT_EQ(window->Channel(1).Data().Received().Size(), 0u);

    // New bytes, a new name and a new argument are traps: a session applied again would empty the
    // buffers and change the title, and a command line read again would turn "other" into "third".
    window->AppendReceived(1, 'A');
    window->AppendReceived(2, 'B');
    window->SetSessionName(QStringLiteral("other"));
    window->SetCommandLine({QStringLiteral("third")});
    // Three ways to a further paint follow: a forced one, hiding and showing the window, and
    // whatever is still queued in the event loop.
    window->repaint();
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->repaint();
    QApplication::processEvents();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Norvik Dual Terminal [noname]"));
    EXPECT_EQ(window->SessionName(), QStringLiteral("other"));
    EXPECT_EQ(window->Channel(1).Data().Received().Size(), 1u);
    EXPECT_EQ(window->Channel(2).Data().Received().Size(), 1u);
    EXPECT_EQ(LinesOf(window->Channel(1).Controls().OutPutList), std::vector<std::string>{"A"});
}

// ---------------------------------------------------------------- mode and clear buttons

TEST_F(TermMainTest, ModeButtonRedrawsBothDisplaysFromTheBuffers)
{
    // Uses channel 2, so that the last check can show channel 1 keeping its own mode.
    ChannelPanel& channel = window->Channel(2);
    for (std::uint8_t b : {'A', 'B', '\r'})
        window->AppendReceived(2, b);
    // RecordTx stores the byte and RenderTxByte draws it. Both are needed: without the first, the
    // mode change would redraw the transmit field without the byte.
    channel.Data().RecordTx('z');
    channel.Data().RenderTxByte('z');
    // In ASCII mode the carriage return ends the line and is not shown; in the hex modes below it
    // appears as 0D.
    EXPECT_EQ(LinesOf(channel.Controls().OutPutList), std::vector<std::string>{"AB"});

    QTest::mouseClick(channel.Controls().HEXcheck, Qt::LeftButton);
    EXPECT_EQ(channel.Data().Mode(), 1);
    EXPECT_EQ(LinesOf(channel.Controls().OutPutList), std::vector<std::string>{"41 42 0D "});
    EXPECT_EQ(LinesOf(channel.Controls().InputList), std::vector<std::string>{"7A "});

    QTest::mouseClick(channel.Controls().BothCheck, Qt::LeftButton);
    // Mode both draws two lines for a row: the hex values, then the characters padded to the same
    // three columns, with a dot for the carriage return.
    EXPECT_EQ(LinesOf(channel.Controls().OutPutList), (std::vector<std::string>{"41 42 0D ", "A  B  .  "}));

    // Channel 1 is untouched.
    EXPECT_EQ(window->Channel(1).Data().Mode(), 0);
}

// A click on the button that is already selected must not start a rebuild, which would cost time
// on a full buffer for the same picture.
TEST_F(TermMainTest, ChoosingTheSelectedModeAgainDrawsNothing)
{
    ChannelPanel& channel = window->Channel(1);
    window->AppendReceived(1, 'A');
    // Drawn behind the buffer's back: a redraw would remove it.
    channel.Controls().OutPutList->Lines().Add("marker");
    QTest::mouseClick(channel.Controls().ASCIIcheck, Qt::LeftButton);
    EXPECT_EQ(LinesOf(channel.Controls().OutPutList), (std::vector<std::string>{"A", "marker"}));
}

// A mode change over more than one slice of bytes goes on between the
// window's events: a timer set after the click runs before the rebuild has
// ended, and the lines and caret end as a rebuild done at once leaves them.
TEST_F(TermMainTest, LongModeChangeLetsEventsThrough)
{
    ChannelPanel& channel = window->Channel(1);
    // 68 dashes and the line end make 70 bytes a line. The text grows past two slices, so a
    // rebuild cannot end within the first one.
    std::string line(68, '-');
    line += "\r\n";
    std::string text;
    while (text.size() < 2 * ChannelData::kRebuildSliceBytes + 1000)
        text += line;
    // Points into text and is used again for the comparison below, so text must not be changed
    // from here on.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    window->AppendReceived(1, bytes, text.size());
    QTest::mouseClick(channel.Controls().HEXcheck, Qt::LeftButton);
    // The second click asks for ASCII before any event has been processed, so the lines must end
    // up as ASCII with nothing left over from the HEX rebuild.
    QTest::mouseClick(channel.Controls().ASCIIcheck, Qt::LeftButton);
    // Fatal, because with the rebuild already finished the timer would have nothing to interrupt.
    ASSERT_TRUE(channel.Data().Rebuilding());
    bool rebuildingAtTimer = false;
    QTimer::singleShot(0, window.get(), [&] { rebuildingAtTimer = channel.Data().Rebuilding(); });
    // The limit of 1000 turns makes a rebuild that never ends fail the check below instead of
    // hanging the run.
    for (int turn = 0; turn < 1000 && channel.Data().Rebuilding(); ++turn)
        QApplication::processEvents();
    EXPECT_FALSE(channel.Data().Rebuilding());
    EXPECT_TRUE(rebuildingAtTimer);

    LineStore rx;
    LineStore tx;
    // The reference: the same bytes and mode changes on a ChannelData with line stores of its own,
    // redrawn without an event loop.
    ChannelData atOnce(rx, tx);
    atOnce.AppendReceived(bytes, text.size());
    atOnce.SetMode(1);
    atOnce.Redraw();
    atOnce.SetMode(0);
    atOnce.Redraw();
    const LineStore& shown = channel.Controls().OutPutList->Lines();
    // The counts must match before lines are indexed. Then samples from the start, the middle and
    // the end stand for the whole text.
    ASSERT_EQ(shown.Count(), rx.Count());
    for (int i : {0, 1, 2, rx.Count() / 2, rx.Count() - 2, rx.Count() - 1})
        EXPECT_EQ(shown.Line(i), rx.Line(i)) << i;
    EXPECT_EQ(shown.Caret(), rx.Caret());
}

// In mode both the newest row shows whole, its character line included, in
// the receive display and in the transmit field.
TEST_F(TermMainTest, BothModeScrollsTheWholeNewestRowIntoView)
{
    ShowAndPaint();
    ChannelPanel& channel = window->Channel(1);
    QTest::mouseClick(channel.Controls().BothCheck, Qt::LeftButton);
    // 803 bytes are 40 full rows of 20 and a last row of 3, so 41 rows of two lines each: 82
    // lines, the last with index 81.
    const std::string bytes(20 * 40 + 3, 'b');
    window->AppendReceived(1, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (char b : bytes) {
        channel.Data().RenderTxByte(static_cast<std::uint8_t>(b));
        channel.Data().RecordTx(static_cast<std::uint8_t>(b));
    }
    for (LineDisplay* display : {channel.Controls().OutPutList, channel.Controls().InputList}) {
        SCOPED_TRACE(display->objectName().toStdString());
        // The scroll position is read right below without a turn of the event loop, so pending
        // output has to be flushed first.
        display->Flush();
        const int last = display->Lines().Count() - 1;
        ASSERT_EQ(last, 2 * 41 - 1);
        EXPECT_EQ(display->Lines().Caret(), (TextPos{last - 1, 9}));
        EXPECT_LE(display->FirstVisibleLine(), last - 1);
        EXPECT_GE(display->FirstVisibleLine() + display->VisibleLineCount() - 1, last);
    }
}

TEST_F(TermMainTest, ModeButtonFocusesTheTransmitFieldOnlyWhenEnabled)
{
    ShowAndPaint();
    // A widget gets the keyboard focus only in an active window.
    window->activateWindow();
    ChannelPanel& channel = window->Channel(1);
    QTest::mouseClick(channel.Controls().HEXcheck, Qt::LeftButton);
    EXPECT_NE(QApplication::focusWidget(), channel.Controls().InputList);

    // Enabled by hand, without a connection, to show that the enabled state alone decides whether
    // the click moves the focus.
    channel.Controls().InputList->setEnabled(true);
    QTest::mouseClick(channel.Controls().BothCheck, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), channel.Controls().InputList);
}

// Each clear button has to empty both the lines and the bytes behind them. Clearing only the lines
// would look right until the next mode change redraws from the buffer, hence the HEX click in the
// middle.
TEST_F(TermMainTest, ClearButtonsEmptyOneDisplayAndItsBuffer)
{
    ChannelPanel& channel = window->Channel(1);
    window->AppendReceived(1, 'R');
    channel.Data().RecordTx('T');
    channel.Data().RenderTxByte('T');

    QTest::mouseClick(channel.Controls().ClearInpBtn, Qt::LeftButton);
    EXPECT_EQ(channel.Controls().OutPutList->Lines().Count(), 0);
    EXPECT_EQ(channel.Data().Received().Size(), 0u);
    EXPECT_EQ(LinesOf(channel.Controls().InputList), std::vector<std::string>{"T"});

    // A later redraw does not bring the cleared bytes back.
    QTest::mouseClick(channel.Controls().HEXcheck, Qt::LeftButton);
    EXPECT_EQ(channel.Controls().OutPutList->Lines().Count(), 0);
    EXPECT_EQ(LinesOf(channel.Controls().InputList), std::vector<std::string>{"54 "});

    QTest::mouseClick(channel.Controls().ClearOutputBtn, Qt::LeftButton);
    EXPECT_EQ(channel.Controls().InputList->Lines().Count(), 0);
    EXPECT_EQ(channel.Data().Transmitted().Size(), 0u);
}

// No radio button has the id 5, so all three must be released, which an exclusive group does not
// allow by plain unchecking. The mode is stored as given and drawn as hex: 'A' becomes "41 ".
TEST_F(TermMainTest, ModeWithoutButtonDeselectsAllAndDrawsAsHex)
{
    ChannelPanel& channel = window->Channel(1);
    channel.SelectMode(5);
    EXPECT_FALSE(channel.Controls().ASCIIcheck->isChecked());
    EXPECT_FALSE(channel.Controls().HEXcheck->isChecked());
    EXPECT_FALSE(channel.Controls().BothCheck->isChecked());
    EXPECT_EQ(channel.Data().Mode(), 5);
    window->AppendReceived(1, 'A');
    EXPECT_EQ(LinesOf(channel.Controls().OutPutList), std::vector<std::string>{"41 "});

    // Going back to a known mode ticks its button again and redraws the byte already received.
    channel.SelectMode(0);
    EXPECT_TRUE(channel.Controls().ASCIIcheck->isChecked());
    EXPECT_EQ(channel.Data().Mode(), 0);
    EXPECT_EQ(LinesOf(channel.Controls().OutPutList), std::vector<std::string>{"A"});
}

// ---------------------------------------------------------------- closing

TEST_F(TermMainTest, ClosingTheWindowClosesBothPorts)
{
    auto device1 = std::make_unique<TSimulatedDevice>();
    auto device2 = std::make_unique<TSimulatedDevice>();
    // The plain pointers are taken before the moves below empty the unique_ptrs. The form then
    // owns the devices, so they stay valid as long as it lives.
    TSimulatedDevice* sim[2] = {device1.get(), device2.get()};
    TSerForm form(nullptr, std::move(device1), std::move(device2));
    // Maps "COM1" to "/dev/sim-COM1", so that opening a port finds a path without any serial
    // hardware on the machine.
    form.SetPortLookup([](std::string_view name) -> std::optional<std::string> { return "/dev/sim-" + std::string(name); });
    form.SetPortName(1, "COM1");
    form.SetPortName(2, "COM2");
    ASSERT_TRUE(form.OpenPort(1));
    ASSERT_TRUE(form.OpenPort(2));
    ShowAndPaint();

    // The form was never handed to this window, yet the close must reach its ports. Both ends are
    // checked: the devices are shut and the form's ports report no connection.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(sim[0]->IsOpen());
    EXPECT_FALSE(sim[1]->IsOpen());
    EXPECT_FALSE(form.ComPort1.Connected());
    EXPECT_FALSE(form.ComPort2.Connected());
}

// ---------------------------------------------------------------- about

TEST_F(TermMainTest, AboutItemShowsTheAboutBoxModally)
{
    TAboutBox box;
    // The menu item works on this global pointer, so it has to be set before the trigger and
    // cleared before the box, a local object, goes out of scope.
    AboutBox = &box;
    bool seenModal = false;
    // Queued in advance because the trigger below does not return while the modal box is open. The
    // timer fires inside the box's own event loop, notes its state and clicks OK, which lets the
    // trigger return.
    QTimer::singleShot(0, &box, [&] {
        seenModal = box.isVisible() && box.isModal();
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
    });
    window->AboutItem->trigger();
    AboutBox = nullptr;
    EXPECT_TRUE(seenModal);
    EXPECT_FALSE(box.isVisible());
    // Accepted shows that the OK button ended the box, not a plain close.
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

} // namespace
