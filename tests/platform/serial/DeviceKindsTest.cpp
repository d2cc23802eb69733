// The list of device kinds and their descriptors: which kind a path belongs
// to and which device the system's router opens it with, the port dialog's
// note for each kind, and the sentences of the failures: every failure a kind
// words is found by its own step and errno, and the failures the devices
// really raise are among them.
#include "platform/serial/DeviceKinds.h"
#include "platform/serial/ComPortN.h"
#include "platform/serial/DeviceRouter.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/net/TelnetCodec.h"
#include "platform/serial/tty/TermiosDevice.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/ScriptedRfc2217Server.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <typeinfo>

namespace {

std::string Describe(const TSysResult& failure)
{
    return std::string(failure.Call ? failure.Call : "(none)") + " errno " + std::to_string(failure.Error);
}

// The path a port resolved and the failure of its open.
struct TRaised {
    std::string Path;
    TSysResult Failure;
};

TRaised OpenFailure(const std::string& path, std::unique_ptr<TComDevice> device = {})
{
    TComPortN port(std::move(device));
    port.SetPort(path);
    try {
        port.Open();
        ADD_FAILURE() << path << " opened";
    } catch (const EComPort&) {
    }
    return {port.DevicePath(), port.LastOpenFailure()};
}

}

TEST(DeviceKinds, EveryKindHasItsOwnPrefixAndTheLastTakesEveryOtherPath)
{
    const auto kinds = DeviceKinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_STREQ(kinds.back()->Prefix, "");
    std::set<std::string_view> names;
    for (const TDeviceKind* kind : kinds) {
        EXPECT_TRUE(names.insert(kind->Name).second) << kind->Name << " twice";
        ASSERT_NE(kind->Create, nullptr) << kind->Name;
        EXPECT_NE(kind->Create(), nullptr) << kind->Name;
        if (kind != kinds.back()) {
            EXPECT_STRNE(kind->Prefix, "") << kind->Name << " would hide the kinds after it";
        }
    }

    struct TCase {
        const char* Path;
        const char* Kind;
    };
    const TCase cases[] = {
        {"null-modem:COM8", "null-modem"},
        {"null-modem:", "null-modem"},
        {"pty", "pty"},
        {"pty0", "pty"},
        {"tcp://127.0.0.1:4001", "tcp"},
        {"rfc2217://[::1]:2001", "rfc2217"},
        {"rfc2217://lab-pi", "rfc2217"},
        {"/dev/ttyUSB0", "termios"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0", "termios"},
        {"tcp:/missing-slash", "termios"},
        {"Null-modem:COM8", "termios"},
        {"", "termios"},
    };
    for (const TCase& c : cases)
        EXPECT_STREQ(DeviceKindOf(c.Path).Name, c.Kind) << c.Path;
}

TEST(DeviceKinds, TheSystemDeviceOpensEachPathWithTheDeviceOfItsKind)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    // Paths whose open touches no real port: a pseudo-terminal, a cable
    // end, malformed network addresses (which fail before any connect).
    const std::string paths[] = {"null-modem:COM8", "pty", "pty0", "tcp://127.0.0.1", "rfc2217://[::1]",
                                 pair.SlavePath()};
    std::set<std::string_view> seen;
    for (const std::string& path : paths) {
        const TDeviceKind& kind = DeviceKindOf(path);
        seen.insert(kind.Name);
        const auto system = MakeSystemDevice();
        auto* router = dynamic_cast<TDeviceRouter*>(system.get());
        ASSERT_NE(router, nullptr);
        router->Open(path);
        ASSERT_NE(router->Active(), nullptr) << path;
        const auto made = kind.Create();
        EXPECT_TRUE(typeid(*router->Active()) == typeid(*made)) << path << " is not opened as " << kind.Name;
        router->Close();
    }
    EXPECT_EQ(seen.size(), DeviceKinds().size()) << "a kind is left out of this test";
}

TEST(DeviceKinds, EachKindNotesItsOwnMappingsForThePortDialog)
{
    struct TCase {
        const char* Path;
        const char* Note;
    };
    const TCase cases[] = {
        {"null-modem:COM8", "linked inside the program to COM8"},
        {"null-modem:", "linked inside the program to "},
        {"pty", "a pseudo-terminal the program makes at connect"},
        {"pty0", ""},
        {"tcp://[::1]:4001", "raw TCP stream to ::1, port 4001"},
        {"tcp://lab-pi:0", "malformed network address; expected tcp://host:port"},
        {"rfc2217://lab-pi.local:2001", "serial port of the RFC 2217 server at lab-pi.local, port 2001"},
        {"rfc2217://lab-pi.local", "malformed network address; expected rfc2217://host:port"},
    };
    for (const TCase& c : cases) {
        const TDeviceKind& kind = DeviceKindOf(c.Path);
        ASSERT_NE(kind.MappingNote, nullptr) << c.Path;
        EXPECT_EQ(kind.MappingNote(c.Path), c.Note) << c.Path;
    }
    // Device paths are described from the devices the dialog found.
    EXPECT_EQ(DeviceKindOf("/dev/ttyUSB0").MappingNote, nullptr);
    // What the dialog offers beside the found devices.
    std::vector<std::string> listed;
    for (const TDeviceKind* kind : DeviceKinds()) {
        if (kind->ListedAs) {
            listed.push_back(kind->ListedAs);
            EXPECT_EQ(&DeviceKindOf(kind->ListedAs), kind) << kind->ListedAs;
        }
    }
    EXPECT_EQ(listed, std::vector<std::string>{"pty"});
}

// Every failure a kind words gives its own sentence: found by its step and
// errno, not shadowed by another kind's row, never left to the errno's
// generic sentence.
TEST(DeviceKinds, EveryFailureAKindWordsGetsItsOwnSentence)
{
    for (const TDeviceKind* kind : DeviceKinds()) {
        for (const TFailureText& text : kind->Failures) {
            const TSysResult failure = SysFailure(text.Step, text.Error);
            const char* reason = DeviceFailureReason(failure);
            ASSERT_NE(reason, nullptr) << kind->Name << ": " << Describe(failure);
            EXPECT_STREQ(reason, text.Reason) << kind->Name << ": " << Describe(failure);
            EXPECT_EQ(kind->FailureText(failure), &text) << kind->Name << ": " << Describe(failure) << " twice";
            EXPECT_STRNE(text.Reason, "") << kind->Name << ": " << Describe(failure);
        }
    }
    // A system call's failure is no kind's: its errno's sentence applies.
    EXPECT_EQ(DeviceFailureReason(SysFailure("open", EACCES)), nullptr);
    EXPECT_EQ(DeviceFailureReason(SysFailure("connect", EACCES)), nullptr);
    EXPECT_EQ(DeviceFailureReason(TSysResult{-1, EBUSY, nullptr}), nullptr);
}

// The failures the devices raise, provoked, are the ones their kinds word.
TEST(DeviceKinds, TheFailuresTheDevicesRaiseAreTheOnesTheirKindsWord)
{
    TPtyPair pair;
    ASSERT_TRUE(pair.Ok());
    struct stat slave {};
    ASSERT_EQ(::stat(pair.SlavePath().c_str(), &slave), 0);
    const TRefusedPort closed;
    ASSERT_GT(closed.Port(), 0);
    const std::string refused = "127.0.0.1:" + std::to_string(closed.Port());

    std::vector<TRaised> raised;
    raised.push_back(OpenFailure("null-modem:"));
    {
        TComPortN first;
        first.SetPort("null-modem:COM8");
        first.Open();
        raised.push_back(OpenFailure("null-modem:COM8"));
    }
    raised.push_back(OpenFailure("pty0"));
    raised.push_back(OpenFailure(pair.SlavePath(), std::make_unique<TTermiosDevice>(
                                                       TUucpLock::DefaultFolder(),
                                                       [device = slave.st_rdev] { return TDeviceNumbers{device}; })));
    raised.push_back(OpenFailure("tcp://127.0.0.1"));
    raised.push_back(OpenFailure("tcp://" + refused));
    raised.push_back(OpenFailure("rfc2217://127.0.0.1:70000"));
    raised.push_back(OpenFailure("rfc2217://" + refused));
    {
        TScriptedRfc2217Server::TBehaviour noComPort;
        noComPort.Refuse = {Telnet::OptComPort};
        TScriptedRfc2217Server server("127.0.0.1", noComPort);
        ASSERT_TRUE(server.Ok());
        raised.push_back(OpenFailure(server.Url()));
    }
    {
        TScriptedRfc2217Server::TBehaviour noParity;
        noParity.Answer = {{ComPort::SetParity, 2}};   // "odd" for the "none" asked
        TScriptedRfc2217Server server("127.0.0.1", noParity);
        ASSERT_TRUE(server.Ok());
        raised.push_back(OpenFailure(server.Url()));
    }

    std::set<std::string_view> kinds;
    for (const TRaised& r : raised) {
        ASSERT_FALSE(r.Failure.Ok()) << r.Path;
        const TDeviceKind& kind = DeviceKindOf(r.Path);
        kinds.insert(kind.Name);
        EXPECT_NE(kind.FailureText(r.Failure), nullptr)
            << r.Path << ": " << Describe(r.Failure) << " is not among the failures of kind " << kind.Name;
    }
    EXPECT_EQ(kinds.size(), DeviceKinds().size()) << "a kind is left out of this test";
}
