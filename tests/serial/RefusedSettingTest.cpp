// The sentence of a refused line setting: the port, who refused, the setting
// asked for and what the port kept.
#include "serial/RefusedSetting.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct RefusalCase {
    const char* title;
    const char* device;
    // Gets a copy of the kept settings and changes at most one field, so the sentence has a single
    // difference to name; the last case changes nothing.
    std::function<void(TLineSettings& asked)> ask;
    const char* sentence;
};

TEST(RefusedSetting, NamesThePortWhoRefusedWhatWasAskedAndWhatItKept)
{
    const RefusalCase cases[] = {
        {"1.5 stop bits on a network port", "rfc2217://lab-pi:2001",
         [](TLineSettings& s) { s.StopBits = sbOne5StopBits; },
         "COM6: the server refused 1.5 stop bits; the port keeps 1"},
        {"a rate on a UART", "/dev/ttyS4", [](TLineSettings& s) { s.BaudRate = br256000; },
         "COM6: the device refused 256000 baud; the port keeps 9600"},
        {"data bits on a USB adapter", "/dev/serial/by-id/usb-FTDI-if00",
         [](TLineSettings& s) { s.DataBits = dbFive; }, "COM6: the device refused 5 data bits; the port keeps 8"},
        {"parity on a network port", "tcp://[::1]:4001", [](TLineSettings& s) { s.Parity = prMark; },
         "COM6: the server refused mark parity; the port keeps none"},
        {"nothing told apart", "/dev/ttyUSB0", [](TLineSettings&) {},
         "COM6: the device refused the line settings"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Only the stop bits are set here. The 9600 baud, 8 data bits and no parity in the
        // expected sentences come from the defaults of TLineSettings, so changing those changes
        // the sentences.
        TLineSettings kept;
        kept.StopBits = sbOneStopBit;
        TLineSettings asked = kept;
        c.ask(asked);
        EXPECT_EQ(RefusedSettingSentence("COM6", c.device, asked, kept), c.sentence);
    }
}

} // namespace
