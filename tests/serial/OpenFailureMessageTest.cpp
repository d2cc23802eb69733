/*
 * Pins down the exact wording users read when a serial or network port fails to open, is lost
 * later or runs at another rate than asked. A failure travels as a return value, an errno and the
 * name of the failed step; the tests feed such triples in directly, so no port is opened. The
 * short sentence is meant for the window, and the message wraps the same reason in a prefix and a
 * bracketed system error. Because whole strings are compared, a change of wording in the program
 * needs the same change here.
 */
#include "serial/OpenFailureMessage.h"

#include "platform/serial/DeviceKinds.h"
#include "serial/RateNotice.h"

#include <gtest/gtest.h>

namespace {

struct ReasonCase {
    const char* Name;
    // Return value, errno and the name of the step that failed. The step's name reappears inside
    // the brackets of Message, and it can also decide which reason is chosen.
    TSysResult Failure;
    // Empty braces stand for an unknown holder. A process number with an empty name is a separate
    // case, in which the parentheses around the name must vanish.
    TDeviceHolder Holder;
    const char* Sentence;   // what the window shows
    const char* Message;    // the stderr line
};

class OpenFailureReasons : public ::testing::TestWithParam<ReasonCase> {};

// Both texts are built from the same inputs, so a reason reworded for only one of them fails here.
// The case name is appended because the index of a parameter says little in a test log.
TEST_P(OpenFailureReasons, WindowSentenceAndStderrLineTellTheSameReason)
{
    const ReasonCase& c = GetParam();
    EXPECT_EQ(OpenFailureSentence("COM2", "/dev/ttyUSB0", c.Failure, c.Holder), c.Sentence) << c.Name;
    EXPECT_EQ(OpenFailureMessage("COM2", "/dev/ttyUSB0", c.Failure, c.Holder), c.Message) << c.Name;
}

// EBUSY alone does not fix the reason: at "lock file", "flock" or "open" the port is in use by
// someone, while "system console" and "null-modem" have sentences of their own. With holder {4711,
// "minicom"} the text ends in "process 4711 (minicom)", with {4711, ""} in "process 4711", and
// with {} in "another program". EMFILE shows an error whose reason is the system's own text with a
// small first letter, while the brackets keep the capital.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureReasons,
    ::testing::Values(
        ReasonCase{"permission", {-1, EACCES, "open"}, {},
                   "COM2 (/dev/ttyUSB0): permission denied; add your user to the dialout group",
                   "cannot open COM2 (/dev/ttyUSB0): permission denied; add your user to the dialout "
                   "group [open: Permission denied]"},
        ReasonCase{"busy with holder", {-1, EBUSY, "lock file"}, {4711, "minicom"},
                   "COM2 (/dev/ttyUSB0): in use by process 4711 (minicom)",
                   "cannot open COM2 (/dev/ttyUSB0): in use by process 4711 (minicom) [lock file: Device "
                   "or resource busy]"},
        ReasonCase{"busy, holder without name", {-1, EBUSY, "flock"}, {4711, ""},
                   "COM2 (/dev/ttyUSB0): in use by process 4711",
                   "cannot open COM2 (/dev/ttyUSB0): in use by process 4711 [flock: Device or resource busy]"},
        ReasonCase{"busy, holder unknown", {-1, EBUSY, "open"}, {},
                   "COM2 (/dev/ttyUSB0): in use by another program",
                   "cannot open COM2 (/dev/ttyUSB0): in use by another program [open: Device or resource "
                   "busy]"},
        ReasonCase{"missing", {-1, ENOENT, "open"}, {}, "COM2 (/dev/ttyUSB0): no such device",
                   "cannot open COM2 (/dev/ttyUSB0): no such device [open: No such file or directory]"},
        ReasonCase{"console", {-1, EBUSY, "system console"}, {},
                   "COM2 (/dev/ttyUSB0): this is the system console and is never opened",
                   "cannot open COM2 (/dev/ttyUSB0): this is the system console and is never opened "
                   "[system console: Device or resource busy]"},
        ReasonCase{"settings refused", {-1, EINVAL, "line settings"}, {},
                   "COM2 (/dev/ttyUSB0): the device refused the line settings",
                   "cannot open COM2 (/dev/ttyUSB0): the device refused the line settings [line settings: "
                   "Invalid argument]"},
        ReasonCase{"null-modem end taken", {-1, EBUSY, "null-modem"}, {},
                   "COM2 (/dev/ttyUSB0): this null-modem end is already open in the program",
                   "cannot open COM2 (/dev/ttyUSB0): this null-modem end is already open in the program "
                   "[null-modem: Device or resource busy]"},
        ReasonCase{"other error", {-1, EMFILE, "open"}, {}, "COM2 (/dev/ttyUSB0): too many open files",
                   "cannot open COM2 (/dev/ttyUSB0): too many open files [open: Too many open files]"}));

// When name and path are the same string, the parenthesised path is dropped, giving "/dev/ttyACM0:
// ..." and not the path twice.
TEST(OpenFailureMessage, PathEqualToTheNameIsNotRepeated)
{
    EXPECT_EQ(OpenFailureSentence("/dev/ttyACM0", "/dev/ttyACM0", {-1, ENOTTY, "tcgetattr"}, {}),
              "/dev/ttyACM0: not a serial device");
}

TEST(OpenFailureMessage, NetworkPortsGetReasonsOfTheirOwn)
{
    struct TCase {
        TSysResult Failure;
        const char* Reason;
    };
    // One errno leads to different reasons depending on the step: ETIMEDOUT is a failed name
    // lookup at "getaddrinfo", a silent server at "RFC 2217 negotiation" and unanswered settings
    // at "SET-STOPSIZE". Renaming a step in the program therefore changes which sentence the user
    // gets.
    const TCase cases[] = {
        {{-1, EINVAL, "port address"}, "malformed network address; expected host:port, or [address]:port for IPv6"},
        {{-1, ENXIO, "getaddrinfo"}, "host name not known"},
        {{-1, ETIMEDOUT, "getaddrinfo"}, "the host name lookup timed out"},
        {{-1, ECONNREFUSED, "connect"}, "connection refused: no server listens on that port"},
        {{-1, EHOSTUNREACH, "connect"}, "the host cannot be reached"},
        {{-1, EPROTO, "RFC 2217 negotiation"}, "the server refused the RFC 2217 options (is it a raw TCP port?)"},
        {{-1, ETIMEDOUT, "RFC 2217 negotiation"}, "the server stopped answering during the RFC 2217 negotiation"},
        {{-1, EINVAL, "SET-PARITY"}, "the server refused the line settings"},
        {{-1, ETIMEDOUT, "SET-STOPSIZE"}, "the server did not answer the line settings"},
        {{-1, EINVAL, "read-back of the line settings"}, "the device refused the line settings"},
    };
    // The rows have no title, so the step name marks the failing one; steps that occur twice are
    // told apart by the reason in the compared text.
    for (const TCase& c : cases)
        EXPECT_EQ(OpenFailureSentence("COM3", "rfc2217://lab-pi:2001", c.Failure, {}),
                  std::string("COM3 (rfc2217://lab-pi:2001): ") + c.Reason)
            << c.Failure.Call;
    // A reason that names a part of the path.
    EXPECT_EQ(
        OpenFailureSentence("COM5", "rfc2217://[fe80::1%nosuchif0]:7000", {-1, ENODEV, "network interface"}, {}),
        "COM5 (rfc2217://[fe80::1%nosuchif0]:7000): no network interface named nosuchif0");
    // The interface name is the part of the address between the percent sign and the closing
    // bracket, here eth9, and it is found under the tcp scheme as well as under rfc2217.
    EXPECT_EQ(OpenFailureSentence("COM5", "tcp://[fe80::1%eth9]:7000", {-1, ENODEV, "network interface"}, {}),
              "COM5 (tcp://[fe80::1%eth9]:7000): no network interface named eth9");
    // A refused rate names the rates, in the sentence and before the call.
    const TComPortN::TRateInForce kept{256000, 9600};
    // The rate report follows the reason after a semicolon. The path decides who is said to run
    // the rate: the server for this network port, the adapter for /dev/ttyS1 below.
    EXPECT_EQ(OpenFailureSentence("COM3", "rfc2217://lab-pi:2001", {-1, EINVAL, TComPortN::kRateStep}, {},
                                  RateReport("rfc2217://lab-pi:2001", kept)),
              "COM3 (rfc2217://lab-pi:2001): the device refused the rate; asked 256000 Bd, the server runs 9600 Bd");
    // In the long form the report stands before the brackets, so the system error remains the last
    // part of the line.
    EXPECT_EQ(OpenFailureMessage("COM1", "/dev/ttyS1", {-1, EINVAL, TComPortN::kRateStep}, {},
                                 RateReport("/dev/ttyS1", kept)),
              "cannot open COM1 (/dev/ttyS1): the device refused the rate; asked 256000 Bd, the adapter runs "
              "9600 Bd [read-back of the rate: Invalid argument]");
    // A small deviation gives no notice: 923076 is 1476 Bd above 921600, about 0.16 percent. In
    // the next check 3000000 is about 14 percent below 3500000, and the user is told.
    EXPECT_EQ(RateNoticeSentence("COM1", "/dev/ttyUSB0", {921600, 923076}), "");
    EXPECT_EQ(RateNoticeSentence("COM1", "/dev/ttyUSB0", {3500000, 3000000}),
              "COM1: asked 3500000 Bd, the adapter runs 3000000 Bd");
    // A rate of 0 is worded as "no rate", not as "0 Bd".
    EXPECT_EQ(RateNoticeSentence("COM1", "/dev/ttyUSB0", {3500000, 0}), "COM1: asked 3500000 Bd, the adapter runs no rate");
    EXPECT_EQ(OpenFailureMessage("COM3", "tcp://[::1]:70000", {-1, EINVAL, "port address"}, {}),
              "cannot open COM3 (tcp://[::1]:70000): malformed network address; expected host:port, or "
              "[address]:port for IPv6 [port address: Invalid argument]");
}

// A loss keeps the layout of a failed open, with "lost" in place of "cannot open", so the reason
// and the bracketed error stay where the reader expects them.
TEST(OpenFailureMessage, ALostDeviceIsToldLikeAFailedOpen)
{
    struct TCase {
        const char* Device;
        TSysResult Loss;
        const char* Message;
    };
    const TCase cases[] = {
        {"rfc2217://lab:7000",
         {-1, EPIPE, "connection"},
         "lost COM4 (rfc2217://lab:7000): the server closed the connection [connection: Broken pipe]"},
        {"tcp://lab:7000",
         {-1, ECONNRESET, "connection"},
         "lost COM4 (tcp://lab:7000): the server reset the connection [connection: Connection reset by peer]"},
        {"rfc2217://lab:7000",
         {-1, ENOBUFS, "send queue"},
         "lost COM4 (rfc2217://lab:7000): the server does not read what it asks for [send queue: No buffer "
         "space available]"},
        {"/dev/ttyUSB0",
         {-1, EIO, "hang-up"},
         "lost COM4 (/dev/ttyUSB0): the device does not answer (unplugged?) [hang-up: Input/output error]"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DeviceLostMessage("COM4", c.Device, c.Loss), c.Message);
}

// Every failure a device kind words reaches the window as the kind's own
// sentence, never as the sentence of its errno alone.
TEST(OpenFailureMessage, EveryFailureADeviceKindWordsGivesThatKindsSentence)
{
    for (const TDeviceKind* kind : DeviceKinds()) {
        for (const TFailureText& text : kind->Failures) {
            // The same errno at the plain step "open" is the baseline. A kind's entry whose own
            // step is "open" would make both calls identical and fail the inequality below.
            const std::string generic = OpenFailureReason(SysFailure("open", text.Error), {});
            const std::string reason = OpenFailureReason(SysFailure(text.Step, text.Error), {});
            // The lookup is given no device kind, only step and errno. Two kinds that list the
            // same pair must therefore use the same words, or one of them fails here.
            EXPECT_EQ(reason, text.Reason) << kind->Name << ": " << text.Step;
            EXPECT_NE(reason, generic) << kind->Name << ": " << text.Step;
        }
    }
}

}
