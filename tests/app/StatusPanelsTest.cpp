// The status bar on its own: which panel a channel's state and notice go to,
// what a panel shows of its text, and when tooltips are mirrored.
#include "app/StatusPanels.h"

#include "app/Main.h"
#include "app/controls/Fonts.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// One write to the status bar and the one panel it may change. The kept and the shown text are
// separate fields because a panel draws line breaks as blanks while Text() gives the string back
// unchanged.
struct WriteCase {
    const char* name;
    std::function<void(StatusPanels&)> write;
    int panel;
    QString text;  // as kept
    QString shown; // on the panel
};

// googletest prints a parameter through this operator; without it a failing case would be reported
// as a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const WriteCase& c) { return out << c.name; }

// Panels alternate notice and state: channel 1 has 0 and 1, channel 2 has 2 and 3. In the last
// case "\r\n" counts as one break, so "a\r\nb\nc" shows as "a b c" with a single blank after the
// a.
const WriteCase kWriteCases[] = {
    {"Channel1State", [](StatusPanels& s) { s.SetChannelState(1, QStringLiteral("connected")); }, 1,
     QStringLiteral("connected"), QStringLiteral("connected")},
    {"Channel2State", [](StatusPanels& s) { s.SetChannelState(2, QStringLiteral("connected")); }, 3,
     QStringLiteral("connected"), QStringLiteral("connected")},
    {"Channel1Notice", [](StatusPanels& s) { s.SetChannelNotice(1, QStringLiteral("COM1: no such device")); }, 0,
     QStringLiteral("COM1: no such device"), QStringLiteral("COM1: no such device")},
    {"Channel2Notice", [](StatusPanels& s) { s.SetChannelNotice(2, QStringLiteral("COM2: no such device")); }, 2,
     QStringLiteral("COM2: no such device"), QStringLiteral("COM2: no such device")},
    {"HintShowsOnOneLine", [](StatusPanels& s) { s.MirrorHint(QStringLiteral("select the\rbaudrate")); }, 0,
     QStringLiteral("select the\rbaudrate"), QStringLiteral("select the baudrate")},
    {"LineBreaksShowAsBlanks", [](StatusPanels& s) { s.SetText(3, QStringLiteral("a\r\nb\nc")); }, 3,
     QStringLiteral("a\r\nb\nc"), QStringLiteral("a b c")},
};

class StatusPanelsWriteTest : public ::testing::TestWithParam<WriteCase> {};

INSTANTIATE_TEST_SUITE_P(Writes, StatusPanelsWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StatusPanelsWriteTest, GoesToItsPanelAndNoOther)
{
    const WriteCase& c = GetParam();
    QWidget window;
    StatusPanels status(&window);
    // What a new status bar holds. All four panels are compared after the write, so text that also
    // lands in a second panel fails the test.
    const QString before[4] = {QString(), QStringLiteral("disconnected"), QString(), QStringLiteral("disconnected")};
    c.write(status);
    for (int panel = 0; panel < 4; ++panel) {
        SCOPED_TRACE(panel);
        const QString text = panel == c.panel ? c.text : before[panel];
        const QString shown = panel == c.panel ? c.shown : before[panel];
        EXPECT_EQ(status.Text(panel), text);
        EXPECT_EQ(status.Panel(panel)->text(), shown);
    }
}

TEST(StatusPanels, OutsideItsPanelsAndChannelsNothingHappens)
{
    QWidget window;
    StatusPanels status(&window);
    // Panels run from 0 to 3 and channels from 1 to 2, so these four calls use the nearest numbers
    // outside each range.
    status.SetText(4, QStringLiteral("x"));
    status.SetText(-1, QStringLiteral("x"));
    status.SetChannelState(0, QStringLiteral("x"));
    status.SetChannelNotice(3, QStringLiteral("x"));
    EXPECT_TRUE(status.Text(4).isEmpty());
    EXPECT_EQ(status.Panel(4), nullptr);
    EXPECT_EQ(status.Panel(-1), nullptr);
    for (int panel = 0; panel < 4; ++panel)
        EXPECT_NE(status.Text(panel), QStringLiteral("x")) << panel;
}

TEST(StatusPanels, ChannelOnesNoticeHoldsPanelZeroAgainstTooltipsUntilCleared)
{
    QWidget window;
    StatusPanels status(&window);
    // A hint stands in panel 0 first, so the notice has to replace it, and clearing the notice
    // later must leave the panel empty instead of bringing this hint back.
    status.MirrorHint(QStringLiteral("incoming bytes"));
    status.SetChannelNotice(1, QStringLiteral("COM1: no such device"));
    status.MirrorHint(QStringLiteral("select the\rbaudrate"));
    EXPECT_EQ(status.Text(0), QStringLiteral("COM1: no such device"));
    // Channel 2's notice has a panel of its own and does not hold panel 0.
    status.SetChannelNotice(2, QStringLiteral("COM2: no such device"));
    // An empty notice clears the panel and also ends the hold on it. Channel 2's notice still
    // stands at this point, so the hint accepted below shows that it holds nothing back.
    status.SetChannelNotice(1, QString());
    EXPECT_TRUE(status.Text(0).isEmpty());
    status.MirrorHint(QStringLiteral("select the\rbaudrate"));
    EXPECT_EQ(status.Text(0), QStringLiteral("select the\rbaudrate"));
    EXPECT_EQ(status.Text(2), QStringLiteral("COM2: no such device"));
}

TEST(StatusPanels, ANoticeIsKeptWholeAndShownAsFarAsItFits)
{
    // In the main window's font.
    InstallFontSubstitutions();
    QWidget window;
    // What fits is measured in the label's font, so another font would move the place of the cut.
    window.setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    StatusPanels status(&window);
    const QString path = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234567-if00-port0");
    const QString reason = QStringLiteral("permission denied; add your user to the dialout group");
    // The long path sits in the middle, between the port name and the reason, because that is the
    // part expected to give way.
    const QString notice = QStringLiteral("COM3 (") + path + QStringLiteral("): ") + reason;
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const int panel = channel == 1 ? 0 : 2;
        status.SetChannelNotice(channel, notice);
        EXPECT_EQ(status.Text(panel), notice);
        QLabel* label = status.Panel(panel);
        // The whole notice must be too wide for the label; if it fitted, the checks on its start
        // and end would pass with nothing cut.
        ASSERT_GT(label->fontMetrics().horizontalAdvance(notice), label->contentsRect().width());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("COM3 (/dev/"))) << label->text().toStdString();
        EXPECT_TRUE(label->text().endsWith(reason)) << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), notice) << "a cut notice shows whole as the tooltip";

        // A short notice follows the long one on the same label, so the tooltip set for the cut
        // text has to be taken away again.
        status.SetChannelNotice(channel, QStringLiteral("COM3 (pty): no such device"));
        EXPECT_EQ(label->text(), QStringLiteral("COM3 (pty): no such device"));
        EXPECT_EQ(label->toolTip(), QString()) << "a notice that fits needs no tooltip";
        // The long notice is set once more so that there is a tooltip for the empty notice to
        // remove.
        status.SetChannelNotice(channel, notice);
        status.SetChannelNotice(channel, QString());
        EXPECT_EQ(label->toolTip(), QString()) << "a cleared notice leaves no tooltip";
    }
}

// In the window: the tooltip of a cut notice shows even with hints turned off,
// and is not mirrored into panel 0 as the controls' hints are.
TEST(StatusPanels, TheWindowShowsACutNoticeAsTooltipEvenWithHintsOff)
{
    TTermMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SetShowHints(false);
    const QString notice = QStringLiteral("COM4 (tcp://[fd00:1234:5678:9abc:def0:1234:5678:9abc]:7302): the "
                                          "connection was refused; is the server running?");
    // The setters belong to StatusPanels, so the window's status bar is cast to it; the assertion
    // stops the test before a null pointer is used.
    auto* status = qobject_cast<StatusPanels*>(window.StatusBar());
    ASSERT_NE(status, nullptr);
    // Channel 2 is used on purpose: its notice goes to panel 2 and leaves panel 0 open to hints. A
    // notice of channel 1 would hold panel 0, and a mirrored tooltip could not show up there.
    status->SetChannelNotice(2, notice);
    QLabel* label = status->Panel(2);
    ASSERT_EQ(label->toolTip(), notice);
    // Read after the notice is set and before the tooltip event, so only the tooltip could make a
    // difference.
    const QString panelZero = window.StatusText(0);

    const QPoint at = label->rect().center();
    // The event is built by hand and sent to the label, which asks for the tooltip without moving
    // the pointer or waiting for Qt's hover delay.
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), notice);
    EXPECT_EQ(window.StatusText(0), panelZero);
    // Qt has one tooltip for the whole application, so it is hidden here to keep it out of later
    // tests.
    QToolTip::hideText();
}

} // namespace
