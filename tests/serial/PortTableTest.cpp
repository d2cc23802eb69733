/*
 * Checks that a port name such as COM1 is looked up in the [Ports] section of an INI file, and
 * where the program expects that file.
 */
#include "serial/PortTable.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <fstream>

namespace {

TEST(PortTable, ReadsSectionPortsAtEveryLookup)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Zandrel.ini";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // lookup reads it.
    std::ofstream(path) << "[Sessions]\nCOM2=/dev/wrong\n[Ports]\nCOM1=/dev/ttyUSB0\nCOM3=\n";
    const TPortLookup lookup = IniPortLookup(path);

    struct Case {
        const char* Port;
        std::optional<std::string> Expected;
    };
    // Names match in any case; COM2 stands only in another section, and an empty value as for COM3
    // counts as no mapping.
    const Case cases[] = {{"COM1", "/dev/ttyUSB0"}, {"com1", "/dev/ttyUSB0"},
                          {"COM2", std::nullopt}, {"COM3", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(lookup(c.Port), c.Expected) << c.Port;

    // The lookup made earlier must see the new text, so it may not cache the file.
    std::ofstream(path) << "[Ports]\nCOM1=/dev/serial/by-id/usb-adapter\n";
    EXPECT_EQ(lookup("COM1"), "/dev/serial/by-id/usb-adapter");
}

TEST(PortTable, MissingFileMapsNothing)
{
    EXPECT_EQ(IniPortLookup("/nonexistent/Zandrel.ini")("COM1"), std::nullopt);
}

TEST(PortTable, IniFileLivesBesideTheProgram)
{
    const std::string path = ProgramIniPath();
    EXPECT_EQ(path, QCoreApplication::applicationDirPath().toStdString() + "/Zandrel.ini");
}

}
