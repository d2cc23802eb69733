#include "serial/OpenFailureMessage.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char* Name;
    TSysResult Failure;
    TDeviceHolder Holder;
    const char* Expected;
};

class OpenFailureMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(OpenFailureMessages, NamesPortDeviceAndReason)
{
    const MessageCase& c = GetParam();
    EXPECT_EQ(OpenFailureMessage("COM2", "/dev/ttyUSB0", c.Failure, c.Holder), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureMessages,
    ::testing::Values(
        MessageCase{"permission", {-1, EACCES, "open"}, {},
                    "Zandrel: cannot open COM2 (/dev/ttyUSB0): open: Permission denied; is the user in the dialout group?"},
        MessageCase{"busy with holder", {-1, EBUSY, "lock file"}, {4711, "minicom"},
                    "Zandrel: cannot open COM2 (/dev/ttyUSB0): lock file: Device or resource busy; held by process 4711 (minicom)"},
        MessageCase{"busy, holder without name", {-1, EBUSY, "flock"}, {4711, ""},
                    "Zandrel: cannot open COM2 (/dev/ttyUSB0): flock: Device or resource busy; held by process 4711"},
        MessageCase{"busy, holder unknown", {-1, EBUSY, "open"}, {},
                    "Zandrel: cannot open COM2 (/dev/ttyUSB0): open: Device or resource busy; in use by another program"},
        MessageCase{"missing", {-1, ENOENT, "open"}, {},
                    "Zandrel: cannot open COM2 (/dev/ttyUSB0): open: No such file or directory"}));

TEST(OpenFailureMessage, PathEqualToTheNameIsNotRepeated)
{
    EXPECT_EQ(OpenFailureMessage("/dev/ttyACM0", "/dev/ttyACM0", {-1, ENOTTY, "tcgetattr"}, {}),
              "Zandrel: cannot open /dev/ttyACM0: tcgetattr: Inappropriate ioctl for device");
}

}
