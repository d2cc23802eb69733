// The virtual ports, as a user without hardware tries them: two channels
// linked by a null-modem inside the program, and a pseudo-terminal that
// another program opens.
#include "tests/app/ChannelText.h"

#include "app/ChannelPanel.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"
#include "kit/Tasten.h"
#include "platform/gui/Colors.h"
#include "serial/FSerPort.h"
#include "tests/support/FakePorts.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Each test gets a private INI that maps COM5 to a pseudo-terminal and COM7 and COM8 to each
// other, then connects channels through their own controls. Bytes enter by SendByte or from the
// pseudo-terminal's far end and are read back from the channel's received data. dir is declared
// first, so the folder outlives the window that was given its INI.
class VirtualPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Ports]\nCOM5=pty\nCOM7=null-modem:COM8\nCOM8=null-modem:COM7\n");
        // Closing flushes QFile's buffer, so the three mappings are on disk before the window is
        // given the file's name.
        file.close();
        window.IniEditor().SetFileName(ini);
        window.AttachPorts(ports);
    }

    // portIndex is the zero-based place in the port list, so 4 picks COM5 and 6 picks COM7. The
    // button is a latch: a click on a connected channel would disconnect it, so call this only
    // while the channel is disconnected.
    bool Connect(int channel, int portIndex)
    {
        const ChannelControls& c = window.Channel(channel).Controls();
        c.PortCombo->setCurrentIndex(portIndex);
        // setCurrentIndex does not emit activated, the signal Qt keeps for a user's choice, so the
        // handler is called directly.
        window.Channel(channel).PortComboChange();
        c.ComPortBtn->click();
        return window.Channel(channel).Connected();
    }

    std::string Received(int channel) { return Bytes(window.Channel(channel).Data().Received()); }

    QTemporaryDir dir;
    TTermMain window;
    TSerForm ports;
};

std::string AllByteValues()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

TEST_F(VirtualPorts, NullModemCarriesEveryByteValueBothWays)
{
    ASSERT_TRUE(Connect(1, 6));   // COM7
    ASSERT_TRUE(Connect(2, 7));   // COM8
    const std::string all = AllByteValues();
    for (char b : all)
        ports.SendByte(1, static_cast<std::uint8_t>(b));
    // The second direction runs from 255 down to 0, so a channel that merely echoed its own bytes
    // would fail the comparison.
    for (auto b = all.rbegin(); b != all.rend(); ++b)
        ports.SendByte(2, static_cast<std::uint8_t>(*b));
    // The wait runs the event loop. Surplus bytes also end it, and then fail the exact comparisons
    // below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Received(2).size() >= 256 && Received(1).size() >= 256; }, 5000));
    EXPECT_EQ(Received(2), all);
    EXPECT_EQ(Received(1), std::string(all.rbegin(), all.rend()));
    // The 0 bytes sent must arrive as data and not show as a break.
    EXPECT_FALSE(window.Channel(1).Controls().BrkLed->LedFlash());
}

TEST_F(VirtualPorts, NullModemRtsAndDtrShowOnTheOtherChannelsLeds)
{
    ASSERT_TRUE(Connect(1, 6));
    ASSERT_TRUE(Connect(2, 7));
    const ChannelControls& one = window.Channel(1).Controls();
    const ChannelControls& two = window.Channel(2).Controls();
    struct Case {
        bool rts, dtr;
    };
    // The four cases cover every combination, and each differs from the one before in a single
    // line.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
        // A click toggles, so it is made only when the button is not yet in the wanted state.
        if (one.RTSbtn->isChecked() != c.rts)
            one.RTSbtn->click();
        if (one.DTRbtn->isChecked() != c.dtr)
            one.DTRbtn->click();
        const TColor cts = c.rts ? clLime : clRed;
        const TColor dsr = c.dtr ? clLime : clRed;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return two.CTSLED->LedCol() == cts && two.DSRLED->LedCol() == dsr; }, 2000))
            << "RTS " << c.rts << " DTR " << c.dtr;
        // Channel 1's own inputs follow channel 2's outputs, which are off.
        EXPECT_EQ(one.CTSLED->LedCol(), clRed);
    }
}

TEST_F(VirtualPorts, PtyFarEndIsShownAndCarriesDataBothWays)
{
    ASSERT_TRUE(Connect(1, 4));   // COM5
    const QString notice = window.StatusText(0);
    ASSERT_TRUE(notice.startsWith(QStringLiteral("COM5: other programs open /dev/pts/"))) << notice.toStdString();
    // The path is whatever follows the last space: a notice ending in "open /dev/pts/3" gives
    // "/dev/pts/3".
    const std::string farEnd = notice.mid(notice.lastIndexOf(QLatin1Char(' ')) + 1).toStdString();

    // Another program opens the far end.
    const int fd = ::open(farEnd.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << farEnd;
    const std::string all = AllByteValues();
    ASSERT_EQ(::write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Received(1).size() >= all.size(); }, 5000));
    // Control bytes such as 0x03, 0x0A and 0x0D must come through too, so the terminal may not
    // interpret or translate input.
    EXPECT_EQ(Received(1), all);

    for (char b : all)
        ports.SendByte(1, static_cast<std::uint8_t>(b));
    std::string got;
    // At most 100 polls of 50 ms, about five seconds. Qt's event loop does not run here, so the
    // bytes have to go out without it.
    for (int tries = 0; tries < 100 && got.size() < all.size(); ++tries) {
        struct pollfd p {fd, POLLIN, 0};
        ::poll(&p, 1, 50);
        char buffer[512];
        // The descriptor is non-blocking: a read may return part of the data, or -1 when none is
        // waiting, and the next try goes on from there.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, all);

    // Disconnecting closes the pair: the far end hangs up.
    window.Channel(1).Controls().ComPortBtn->click();
    EXPECT_FALSE(window.Channel(1).Connected());
    EXPECT_TRUE(window.StatusText(0).isEmpty());
    char byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    // End of file or EIO both mean the other side is closed; EAGAIN would mean it is still open.
    EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << n << " " << errno;
    ::close(fd);
}

}
