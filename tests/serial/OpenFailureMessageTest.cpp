#include "serial/OpenFailureMessage.h"

#include <gtest/gtest.h>

namespace {

struct ReasonCase {
    const char* Name;
    TSysResult Failure;
    TDeviceHolder Holder;
    const char* Sentence;   // what the window shows
    const char* Message;    // the stderr line
};

class OpenFailureReasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(OpenFailureReasons, WindowSentenceAndStderrLineTellTheSameReason)
{
    const ReasonCase& c = GetParam();
    EXPECT_EQ(OpenFailureSentence("COM2", "/dev/ttyUSB0", c.Failure, c.Holder), c.Sentence) << c.Name;
    EXPECT_EQ(OpenFailureMessage("COM2", "/dev/ttyUSB0", c.Failure, c.Holder), c.Message) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureReasons,
    ::testing::Values(
        ReasonCase{"permission", {-1, EACCES, "open"}, {},
                   "COM2 (/dev/ttyUSB0): permission denied; add your user to the dialout group",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): permission denied; add your user to the dialout "
                   "group [open: Permission denied]"},
        ReasonCase{"busy with holder", {-1, EBUSY, "lock file"}, {4711, "minicom"},
                   "COM2 (/dev/ttyUSB0): in use by process 4711 (minicom)",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): in use by process 4711 (minicom) [lock file: Device "
                   "or resource busy]"},
        ReasonCase{"busy, holder without name", {-1, EBUSY, "flock"}, {4711, ""},
                   "COM2 (/dev/ttyUSB0): in use by process 4711",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): in use by process 4711 [flock: Device or resource busy]"},
        ReasonCase{"busy, holder unknown", {-1, EBUSY, "open"}, {},
                   "COM2 (/dev/ttyUSB0): in use by another program",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): in use by another program [open: Device or resource "
                   "busy]"},
        ReasonCase{"missing", {-1, ENOENT, "open"}, {}, "COM2 (/dev/ttyUSB0): no such device",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): no such device [open: No such file or directory]"},
        ReasonCase{"console", {-1, EBUSY, "system console"}, {},
                   "COM2 (/dev/ttyUSB0): this is the system console and is never opened",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): this is the system console and is never opened "
                   "[system console: Device or resource busy]"},
        ReasonCase{"settings refused", {-1, EINVAL, "line settings"}, {},
                   "COM2 (/dev/ttyUSB0): the device refused the line settings",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): the device refused the line settings [line settings: "
                   "Invalid argument]"},
        ReasonCase{"null-modem end taken", {-1, EBUSY, "null-modem"}, {},
                   "COM2 (/dev/ttyUSB0): this null-modem end is already open in the program",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): this null-modem end is already open in the program "
                   "[null-modem: Device or resource busy]"},
        ReasonCase{"other error", {-1, EMFILE, "open"}, {}, "COM2 (/dev/ttyUSB0): too many open files",
                   "Zandrel: cannot open COM2 (/dev/ttyUSB0): too many open files [open: Too many open files]"}));

TEST(OpenFailureMessage, PathEqualToTheNameIsNotRepeated)
{
    EXPECT_EQ(OpenFailureSentence("/dev/ttyACM0", "/dev/ttyACM0", {-1, ENOTTY, "tcgetattr"}, {}),
              "/dev/ttyACM0: not a serial device");
}

}
