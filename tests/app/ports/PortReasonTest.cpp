// A failed connect tells why in the channel's wide status panel (channel 1:
// panel 0, channel 2: panel 2) until the next connect; the beep stays.
#include "tests/app/ChannelRig.h"

#include "app/controls/StatusFit.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Makes a simulated port refuse to open with a chosen errno value and reads the result from the
// window's status panels. Each case takes a fresh ChannelRig, fails once, then clears the error
// and connects through the button, which must empty the panel again. The second test checks
// separately how FitToWidth shortens such a sentence to a given pixel width.
TEST(PortReason, FailedConnectShowsTheReasonUntilTheNextConnect)
{
    struct Case {
        int channel;
        int error;
        int panel;
        const char* sentence;
    };
    const Case cases[] = {
        {1, EACCES, 0, "COM1 (/sim/com1): permission denied; add your user to the dialout group"},
        {2, ENOENT, 2, "COM1 (/sim/com1): no such device"},
        {2, EBUSY, 2, "COM1 (/sim/com1): in use by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        ChannelRig rig;
        rig.ShowAndPaint();
        // The wide panel of the channel that did not fail; it must stay empty.
        const int other = c.channel == 1 ? 2 : 0;
        rig.Sim(c.channel).SetOpenError(c.error);
        rig.Connect(c.channel);
        EXPECT_EQ(rig.beeps, 1);
        EXPECT_FALSE(rig.Controls(c.channel).ComPortBtn->isChecked());
        EXPECT_EQ(rig.window->StatusText(c.panel), QString::fromLatin1(c.sentence));
        // Panels 1 and 3 hold the connection state of channels 1 and 2.
        EXPECT_EQ(rig.window->StatusText(c.channel == 1 ? 1 : 3), QStringLiteral("disconnected"));
        EXPECT_TRUE(rig.window->StatusText(other).isEmpty());

        // A tooltip does not push the reason away.
        rig.window->ApplicationEventsShowHint(QStringLiteral("incoming bytes"));
        EXPECT_EQ(rig.window->StatusText(c.panel), QString::fromLatin1(c.sentence));

        // Zero lets the next open succeed.
        rig.Sim(c.channel).SetOpenError(0);
        rig.Controls(c.channel).ComPortBtn->click();
        EXPECT_TRUE(rig.Channel(c.channel).Connected());
        EXPECT_TRUE(rig.window->StatusText(c.panel).isEmpty());
        rig.window->ApplicationEventsShowHint(QStringLiteral("incoming bytes"));
        // Hints go to panel 0 whichever channel failed, so for channel 1 the reason must have
        // released it.
        EXPECT_EQ(rig.window->StatusText(0), QStringLiteral("incoming bytes"));
    }
}

}

namespace {

TEST(StatusFit, ALongDevicePathGivesWayBeforeTheReason)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    const QString path = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234567-if00-port0");
    const QString reason = QStringLiteral("permission denied; add your user to the dialout group");
    const QString sentence = QStringLiteral("COM3 (") + path + QStringLiteral("): ") + reason;
    const int width = 370;
    // Without this the sentence might fit uncut, and the checks below would prove nothing.
    ASSERT_GT(metrics.horizontalAdvance(sentence), width);
    const QString shown = FitToWidth(sentence, metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("COM3 (/dev/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(reason)) << shown.toStdString();
    // U+2026, the single ellipsis character, marks where the path was shortened.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // What fits stays as it is; what cannot be saved by the path is cut.
    EXPECT_EQ(FitToWidth(QStringLiteral("COM1: no such device"), metrics, width),
              QStringLiteral("COM1: no such device"));
    // A thousand characters with no path to shorten, so the width can only be met by cutting the
    // text itself.
    const QString words = QString(QStringLiteral("word ")).repeated(200);
    EXPECT_LE(metrics.horizontalAdvance(FitToWidth(words, metrics, width)), width);
}

}
