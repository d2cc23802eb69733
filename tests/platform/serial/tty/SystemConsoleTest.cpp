/*
 * Checks how the device numbers of the system consoles are collected and compared. One parser
 * reads a single major:minor text, another a /proc/consoles listing, and the collector joins what
 * the files give with two fixed aliases. The collector runs on paths the tests choose, so the
 * result does not depend on the machine.
 */
#include "platform/serial/tty/SystemConsole.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/sysmacros.h>

namespace {

struct NumberCase {
    const char* Text;
    std::optional<dev_t> Number;
};

class DeviceNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DeviceNumberText, ParsesMajorColonMinorOnly)
{
    EXPECT_EQ(ParseDeviceNumber(GetParam().Text), GetParam().Number);
}

// White space around the number is accepted; a missing half or trailing text gives no number
// instead of a partial one.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceNumberText,
                         ::testing::Values(NumberCase{"4:64\n", makedev(4, 64)},
                                           NumberCase{" 136:3 ", makedev(136, 3)}, NumberCase{"4:", std::nullopt},
                                           NumberCase{":64", std::nullopt}, NumberCase{"4:64x", std::nullopt},
                                           NumberCase{"ttyS0", std::nullopt}, NumberCase{"", std::nullopt}));

TEST(ProcConsoles, TakesTheLastColumnOfEachLine)
{
    // The netcon0 line ends without a number, so three lines give two entries.
    const char* text = "ttyS0                -W- (EC  p a)    4:64\n"
                       "tty0                 -WU (E  p  )    4:1\n"
                       "netcon0              -W- (E     )\n";
    EXPECT_EQ(ParseProcConsoles(text), (TDeviceNumbers{makedev(4, 64), makedev(4, 1)}));
}

// A made-up /sys/class/tty and /proc/consoles: the active consoles'
// numbers, the listed ones and the two aliases make the list; names that
// would leave the folder are not followed.
TEST(SystemConsoles, GathersEverySourceByNumber)
{
    QTemporaryDir root;
    const std::string sys = root.path().toStdString();
    const auto write = [&](const std::string& relative, const std::string& text) {
        // An ofstream makes no folders, so the parent of a path like tty0/dev is made first.
        if (const auto slash = relative.rfind('/'); slash != std::string::npos)
            QDir(root.path()).mkpath(QString::fromStdString(relative.substr(0, slash)));
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the collector reads it.
        std::ofstream(sys + "/" + relative) << text;
    };
    write("console/active", "tty0 ttyUSB0 ../escape\n");
    write("tty0/dev", "4:0\n");
    write("ttyUSB0/dev", "188:0\n");
    write("escape/dev", "1:3\n");
    write("consoles", "ttyS0                -W- (EC  p a)    4:64\n");
    const TDeviceNumbers found = SystemConsoleDevices(sys, sys + "/consoles");
    // 4:0 and 188:0 come from the dev files of the active names and 4:64 from the consoles list;
    // 5:0 and 5:1 are the aliases.
    for (const dev_t console : {makedev(4, 0), makedev(188, 0), makedev(4, 64), makedev(5, 0), makedev(5, 1)})
        EXPECT_TRUE(IsConsoleDevice(console, found)) << major(console) << ":" << minor(console);
    EXPECT_FALSE(IsConsoleDevice(makedev(1, 3), found));
    EXPECT_FALSE(IsConsoleDevice(makedev(136, 0), found));
}

TEST(SystemConsoles, MissingFilesLeaveTheAliases)
{
    const TDeviceNumbers found = SystemConsoleDevices("/nonexistent", "/nonexistent/consoles");
    EXPECT_EQ(found, (TDeviceNumbers{makedev(5, 0), makedev(5, 1)}));
}

}
