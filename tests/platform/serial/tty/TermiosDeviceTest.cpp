// The component on pseudo-terminal pairs, through the real termios code.
#include "platform/serial/tty/TermiosDevice.h"
#include "platform/serial/ComPortN.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/tty/Termios2.h"
#include "tests/support/PtyPair.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Upper bound for a wait; qWaitFor returns as soon as its condition holds, so only a failing test
// takes this long.
constexpr int kWaitMs = 5000;

Bytes AllByteValues()
{
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Fixture with a port on the slave side of a pseudo-terminal pair, while the test plays the far
// end on the master. The callbacks append to received, lines and lost; received fills only while
// the event loop runs, so a test waits with qWaitFor before it compares.
class PtyPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Ok());
        port = MakePort();
        port->OnRxChar = [this](std::size_t) {
            std::uint8_t b;
            // Reads until nothing is left, so one notification may stand for many bytes.
            while (port->Read(&b, 1) == 1)
                received.push_back(b);
        };
        port->OnCTSChange = [this](bool on) { lines.push_back(on ? "CTS 1" : "CTS 0"); };
        port->OnDSRChange = [this](bool on) { lines.push_back(on ? "DSR 1" : "DSR 0"); };
        port->OnDeviceLost = [this] { ++lost; };
    }

    // Destroys the port while the fixture is still whole. Closing reports line changes, and its
    // callbacks write to received, lines and lost, which are declared after port and would
    // otherwise be destroyed before it.
    void TearDown() override { port.reset(); }

    // Makes a port on the slave without callbacks. An empty argument selects the temporary lock
    // folder of this test, so ports made this way see each other's lock files but leave the
    // system's lock folder alone.
    std::unique_ptr<TComPortN> MakePort(const std::string& lockFolder = {})
    {
        auto p = std::make_unique<TComPortN>(
            std::make_unique<TTermiosDevice>(lockFolder.empty() ? LockFolder() : lockFolder));
        p->SetPort(pty.SlavePath());
        return p;
    }

    std::string LockFolder() const { return locks.path().toStdString(); }

    // Reads the settings through the pair's observer descriptor, not through the port, so it shows
    // what the terminal really has and also works while the port is closed.
    TRawLine SlaveLine() const
    {
        TRawLine line;
        EXPECT_TRUE(GetRawLine(pty.Observer(), line).Ok());
        return line;
    }

    QTemporaryDir locks;
    TPtyPair pty;
    std::unique_ptr<TComPortN> port;
    Bytes received;
    std::vector<std::string> lines;
    int lost = 0;
};

TEST_F(PtyPort, AllByteValuesPassBothWaysInOrder)
{
    port->SetBaudRate(br115200);
    port->SetStopBits(sbOneStopBit);
    port->Open();
    // The 256 values include those a terminal in its usual mode would act on or change, such as
    // 0x03, 0x0D, 0x11 and 0x13.
    const Bytes all = AllByteValues();

    EXPECT_EQ(port->Write(all.data(), all.size()), all.size());
    EXPECT_EQ(pty.ReadMaster(all.size()), all);

    ASSERT_TRUE(pty.WriteMaster(all));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= all.size(); }, kWaitMs));
    EXPECT_EQ(received, all);
}

TEST_F(PtyPort, LargeTransferArrivesWhole)
{
    port->Open();
    Bytes data(200000);
    // i * 7 alone repeats every 256 bytes; i / 256 shifts each block by one, so a lost or swapped
    // block shows. Index 0 gives 0, index 256 gives 1793, which is 1 as a byte.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    std::size_t sent = 0;
    // Feed the master as it takes bytes while the event loop drains the port.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ssize_t n = ::write(pty.Master(), data.data() + sent, data.size() - sent);
            // A write may take only part of the data or fail for now; sent moves by what was
            // taken, and the next poll goes on from there.
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            return sent == data.size();
        },
        kWaitMs));
    // The master having taken the last byte does not mean that the port has read it, so the tail
    // needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= data.size(); }, kWaitMs));
    EXPECT_EQ(received, data);
}

struct RateCase {
    TBaudRate Rate;
    unsigned Speed;
    TBaudRate Next;
    unsigned NextSpeed;
};

class PtyRates : public PtyPort, public ::testing::WithParamInterface<RateCase> {};

TEST_P(PtyRates, SettingsAreInForceAfterOpenAndAfterAChange)
{
    const RateCase c = GetParam();
    port->SetBaudRate(c.Rate);
    port->SetDataBits(dbSeven);
    port->SetParityBits(prEven);
    port->SetStopBits(sbTwoStopBits);
    port->Open();
    TRawLine line = SlaveLine();
    EXPECT_EQ(line.Speed, c.Speed);
    // These flags are read back from the terminal: two stop bits set CSTOPB, and no input, output
    // or line processing may be left on that would change bytes or act on them.
    EXPECT_NE(line.CFlag & CSTOPB, 0u);
    EXPECT_EQ(line.IFlag & (IXON | IXOFF | ICRNL | ISTRIP | IGNBRK | BRKINT), 0u);
    // A pseudo-terminal cannot carry a break: its input is read unmarked.
    EXPECT_EQ(line.IFlag & (PARMRK | INPCK), 0u);
    EXPECT_EQ(line.LFlag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.OFlag & OPOST, 0u);
    EXPECT_EQ(line.VMin, 1);

    // A setter on an open port takes effect before it returns: the line is read back at once,
    // without running the event loop.
    port->SetBaudRate(c.Next);
    port->SetStopBits(sbOneStopBit);
    line = SlaveLine();
    EXPECT_EQ(line.Speed, c.NextSpeed);
    EXPECT_EQ(line.CFlag & CSTOPB, 0u);
}

// The cases form a ring: each rate is set once before an open and once as a change while open, and
// the last case returns to 110.
INSTANTIATE_TEST_SUITE_P(
    AllRates, PtyRates,
    ::testing::Values(RateCase{br110, 110, br300, 300}, RateCase{br300, 300, br600, 600},
                      RateCase{br600, 600, br1200, 1200}, RateCase{br1200, 1200, br2400, 2400},
                      RateCase{br2400, 2400, br4800, 4800}, RateCase{br4800, 4800, br9600, 9600},
                      RateCase{br9600, 9600, br14400, 14400}, RateCase{br14400, 14400, br19200, 19200},
                      RateCase{br19200, 19200, br38400, 38400}, RateCase{br38400, 38400, br56000, 56000},
                      RateCase{br56000, 56000, br57600, 57600}, RateCase{br57600, 57600, br115200, 115200},
                      RateCase{br115200, 115200, br128000, 128000}, RateCase{br128000, 128000, br256000, 256000},
                      RateCase{br256000, 256000, br110, 110}));

// Every rate the rate box offers, the custom rates at both ends of their
// range and one between: set before the open and changed while open, each
// reads back from the pseudo-terminal's termios2.
std::vector<unsigned> EveryRate()
{
    std::vector<unsigned> rates;
    for (const TBaudRateRow& row : kBaudRateRows) {
        // A row with 0 names no rate of its own, so there is nothing to read back.
        if (row.BitsPerSecond != 0)
            rates.push_back(row.BitsPerSecond);
    }
    for (const TCustomBaudRateRow& row : kCustomBaudRateRows)
        rates.push_back(row.BitsPerSecond);
    rates.insert(rates.end(), {kMinCustomBaudRate, 74880, kMaxCustomBaudRate});
    return rates;
}

class PtyBitRates : public PtyPort, public ::testing::WithParamInterface<unsigned> {};

TEST_P(PtyBitRates, TheRateIsInForceAfterOpenAndAfterAChange)
{
    const unsigned rate = GetParam();
    port->SetBitRate(rate);
    EXPECT_EQ(port->BitRate(), rate);
    port->Open();
    EXPECT_EQ(SlaveLine().Speed, rate);
    // The second rate must differ from the first, or the change would prove nothing: 9600 goes to
    // 4000000, any other rate to 9600.
    const unsigned next = rate == 9600 ? 4000000 : 9600;
    port->SetBitRate(next);
    EXPECT_EQ(SlaveLine().Speed, next);
    port->SetBitRate(rate);
    EXPECT_EQ(SlaveLine().Speed, rate);
}

INSTANTIATE_TEST_SUITE_P(EveryRate, PtyBitRates, ::testing::ValuesIn(EveryRate()));

// A pseudo-terminal has no serial driver: it refuses low latency, and the
// open goes on.
TEST_F(PtyPort, LowLatencyIsRefusedOnAPseudoTerminalAndTheOpenGoesOn)
{
    port->SetOptionsLookup([](std::string_view) {
        TPortOptions options;
        options.LowLatency = true;
        return options;
    });
    port->Open();
    EXPECT_TRUE(port->Connected());
    // The refusal is kept apart from open failures: Open does not throw, and the failed call and
    // its errno can be asked for afterwards.
    EXPECT_EQ(port->LowLatencyRefusal().Error, ENOTTY);
    EXPECT_STREQ(port->LowLatencyRefusal().Call, "ioctl(TIOCGSERIAL)");
}

// A pseudo-terminal has no RS-485 mode: turning it on fails the open,
// turning it off does not.
TEST_F(PtyPort, Rs485OnFailsTheOpenOnAPseudoTerminalAndOffDoesNot)
{
    TPortOptions options;
    options.Rs485 = TRs485Settings{true, true, false, 0, 0, false};
    // The lookup captures options by reference and hands out a copy at each call, so clearing
    // Enabled below reaches the second Open without a new lookup.
    port->SetOptionsLookup([&](std::string_view) { return options; });
    EXPECT_THROW(port->Open(), EComPort);
    EXPECT_FALSE(port->Connected());
    EXPECT_STREQ(port->LastOpenFailure().Call, TComPortN::kRs485Step);
    EXPECT_EQ(port->LastOpenFailure().Error, ENOTTY);
    options.Rs485->Enabled = false;
    port->Open();
    EXPECT_TRUE(port->Connected());
}

TEST_F(PtyPort, FiveDataBitsWithOneAndAHalfStopBits)
{
    port->SetDataBits(dbFive);
    port->SetStopBits(sbOne5StopBits);
    port->Open();
    // termios has a single flag for more than one stop bit, so one and a half also shows as
    // CSTOPB.
    EXPECT_NE(SlaveLine().CFlag & CSTOPB, 0u);
}

TEST_F(PtyPort, PseudoTerminalHasNoModemLines)
{
    port->Open();
    // Opening reports the first state of both lines directly, before the event loop runs.
    EXPECT_EQ(lines, (std::vector<std::string>{"CTS 0", "DSR 0"}));
    EXPECT_NO_THROW(port->SetDTR(true));
    EXPECT_NO_THROW(port->SetRTS(true));
    port->Close();
    // Closing reports both lines once more: two entries from the open and two from the close make
    // four.
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(PtyPort, BreakOnAPseudoTerminalFailsQuietly)
{
    port->Open();
    // A refused break is a false result, not an exception, and must not leave the break state on.
    EXPECT_FALSE(port->SendBreak(250));
    EXPECT_FALSE(port->BreakOn());
    // The port goes on working.
    ASSERT_EQ(port->Write("x", 1), 1u);
    EXPECT_EQ(pty.ReadMaster(1), Bytes{'x'});
}

TEST_F(PtyPort, SecondOpenFailsAndTheHolderKeepsWorking)
{
    port->Open();
    struct Case {
        const char* Name;
        std::string LockFolder; // a folder that does not exist: flock alone refuses
    };
    // The two cases test the two locks separately, since either one alone has to keep a second
    // port out.
    const Case cases[] = {{"lock file", LockFolder()}, {"flock", "/nonexistent-lock-folder"}};
    for (const Case& c : cases) {
        auto second = MakePort(c.LockFolder);
        try {
            second->Open();
            ADD_FAILURE() << c.Name << ": second open succeeded";
        } catch (const EComPort& e) {
            EXPECT_EQ(e.Text(), "Unable to open com port") << c.Name;
            EXPECT_EQ(e.Code(), EBUSY) << c.Name;
        }
        EXPECT_FALSE(second->Connected()) << c.Name;
        // Both ports live in this process, so the holder found is our own pid; a lock is not waved
        // through because the same process owns it.
        EXPECT_EQ(second->OpenFailureHolder().Pid, ::getpid()) << c.Name;
    }
    // Bytes that flow control or break marking would swallow or double, so this also shows that
    // the failed open left the line settings of the holder alone.
    const Bytes probe = {0x11, 0x13, 0x00, 0xFF};
    EXPECT_EQ(port->Write(probe.data(), probe.size()), probe.size());
    EXPECT_EQ(pty.ReadMaster(probe.size()), probe);
    ASSERT_TRUE(pty.WriteMaster(probe));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= probe.size(); }, kWaitMs));
    EXPECT_EQ(received, probe);
}

// Another program that names the device by its own path holds the lock under
// the device's name; a symlink to the device must see that lock.
TEST_F(PtyPort, LockOfTheDeviceHoldsUnderAnyNameOfIt)
{
    const std::string link = LockFolder() + "/by-id-link";
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), link.c_str()), 0);
    const std::string lockFile = LockFolder() + "/" + TUucpLock::LockFileName(pty.SlavePath());
    {
        // The inner block closes the stream, so the pid is in the file before Open reads it. The
        // pid is padded to ten characters, as is usual for such lock files.
        std::ofstream held(lockFile);
        held << "         1\n"; // init: certainly alive
    }
    port->SetPort(link);
    try {
        port->Open();
        ADD_FAILURE() << "opened through the link";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Code(), EBUSY);
    }
    // The holder is the pid read from the lock file, not this process.
    EXPECT_EQ(port->OpenFailureHolder().Pid, 1);
    ::unlink(lockFile.c_str());
    // Free again: the link opens and the lock carries the device's name.
    port->Open();
    EXPECT_EQ(::access(lockFile.c_str(), F_OK), 0);
}

// The driver lowers DTR and RTS at the last close, even if the program dies.
TEST_F(PtyPort, TheLineHangsUpOnTheLastClose)
{
    port->Open();
    EXPECT_NE(SlaveLine().CFlag & HUPCL, 0u);
}

TEST_F(PtyPort, ClosingReleasesEveryLock)
{
    port->Open();
    port->Close();
    // The new port uses the same device and lock folder, so a lock file or flock left by the first
    // one would make this Open throw.
    auto next = MakePort();
    EXPECT_NO_THROW(next->Open());
}

TEST_F(PtyPort, VanishedPeerEndsTheThreadAndIsReported)
{
    port->Open();
    // Closing the master hangs up the slave, which for the port is like an unplugged device.
    pty.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1 && !port->Watching(); }, kWaitMs));
    // The thread has ended: what it queued is all there is.
    ASSERT_TRUE(RunPostedEvents());
    // Still 1 after the remaining events have run: the loss is reported once. Afterwards Write
    // throws, but Close must still work.
    EXPECT_EQ(lost, 1);
    const std::uint8_t b = 0;
    EXPECT_THROW(port->Write(&b, 1), EComPort);
    EXPECT_NO_THROW(port->Close());
}

// The pty slave stands for the system console: every way of reaching it is
// refused before anything about the line changes.
class ConsolePort : public PtyPort {
protected:
    // Uses st_rdev, the number of the device the node stands for; st_dev would be that of the file
    // system holding the node.
    dev_t SlaveDevice() const
    {
        struct stat st {};
        EXPECT_EQ(::stat(pty.SlavePath().c_str(), &st), 0);
        return st.st_rdev;
    }

    TTermiosDevice::TConsoleList SlaveIsConsole() const
    {
        // The number is copied into the lambda, so the list does not refer back to the fixture.
        return [device = SlaveDevice()] { return TDeviceNumbers{device}; };
    }
};

TEST_F(ConsolePort, EveryPathToTheConsoleIsRefusedUntouched)
{
    const std::string link = LockFolder() + "/console-link";
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), link.c_str()), 0);
    std::vector<std::string> paths = {pty.SlavePath(), link};
    // A second device node with the console's numbers (root only).
    const std::string node = LockFolder() + "/console-node";
    // The node shares only the device number with the slave, not its path, so a comparison of
    // names would let it through. Without the right to make nodes, this path is left out.
    if (::mknod(node.c_str(), S_IFCHR | 0600, SlaveDevice()) == 0)
        paths.push_back(node);
    // Taken before any attempt, so that a refusal which came only after the line had been set up
    // would show as a difference.
    const TRawLine before = SlaveLine();
    for (const std::string& path : paths) {
        TComPortN console(std::make_unique<TTermiosDevice>(LockFolder(), SlaveIsConsole()));
        console.SetPort(path);
        try {
            console.Open();
            ADD_FAILURE() << path << " opened";
        } catch (const EComPort& e) {
            EXPECT_EQ(e.Code(), EBUSY) << path;
        }
        EXPECT_STREQ(console.LastOpenFailure().Call, "system console") << path;
        EXPECT_EQ(SlaveLine(), before) << path;
        // No flock and no lock file were left behind.
        EXPECT_EQ(::flock(pty.Observer(), LOCK_EX | LOCK_NB), 0) << path;
        ::flock(pty.Observer(), LOCK_UN);
        EXPECT_TRUE(QDir(locks.path()).entryList({"LCK..*"}, QDir::System | QDir::Files).isEmpty());
    }
}

// /dev/tty has numbers of its own (5:0); the device behind it is found with
// TIOCGDEV. The check runs in a child that makes the slave its controlling
// terminal.
TEST_F(ConsolePort, ControllingTerminalAliasIsRefused)
{
    const TTermiosDevice::TConsoleList consoles = SlaveIsConsole();
    const std::string slave = pty.SlavePath();
    // setsid fails for a process group leader, which a freshly forked child is not. The child also
    // leaves with _exit, so it does not run the exit handlers it shares with the test program.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // Opened without O_NOCTTY on purpose: a session leader that has no terminal gets the one
        // it opens as its controlling terminal, and /dev/tty then leads to the slave.
        if (::open(slave.c_str(), O_RDWR) < 0)
            ::_exit(2);
        TTermiosDevice refused("", consoles);
        if (refused.Open("/dev/tty").Error != EBUSY)
            ::_exit(3);
        // With an empty console list the same path opens, which shows that the refusal above came
        // from the list and not from /dev/tty itself.
        TTermiosDevice ordinary("", [] { return TDeviceNumbers{}; });
        ::_exit(ordinary.Open("/dev/tty").Ok() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no controlling terminal, 3: alias opened, 4: alias unusable";
}

struct BadPathCase {
    const char* Path;
    int Error;
};

class BadPaths : public ::testing::TestWithParam<BadPathCase> {};

TEST_P(BadPaths, OpenFailsWithTheSystemReason)
{
    TComPortN port(std::make_unique<TTermiosDevice>(""));
    port.SetPort(GetParam().Path);
    try {
        port.Open();
        ADD_FAILURE() << GetParam().Path << " opened";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Code(), GetParam().Error);
    }
    EXPECT_FALSE(port.Connected());
}

// /dev/null can be opened but is no terminal, so the failure comes from a later terminal call with
// ENOTTY; the other path already fails in the open with ENOENT.
INSTANTIATE_TEST_SUITE_P(Cases, BadPaths,
                         ::testing::Values(BadPathCase{"/dev/null", ENOTTY},
                                           BadPathCase{"/nonexistent/ttyX", ENOENT}));

}

namespace {

// errno of an open of path by an unprivileged process (-1: could not test).
int OpenAsNobody(const std::string& path)
{
    // The result travels through a pipe because an exit status keeps only eight bits and would
    // turn -1 into 255.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        int result = 0;
        // The group goes first: once setuid has given up root, setgid would no longer be allowed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            result = -1;
        } else {
            // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the
            // terminal from becoming the child's controlling one.
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            result = fd >= 0 ? 0 : errno;
        }
        [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int result = -1;
    // The parent has closed its own write end, so if the child dies without writing, the read ends
    // with 0 bytes and the result stays -1 instead of blocking.
    if (::read(pipeFds[0], &result, sizeof result) != sizeof result)
        result = -1;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

TEST_F(PtyPort, OtherUsersCannotOpenAHeldPort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Opens the file mode to everyone, so that a refusal while the port is held cannot come from
    // plain permissions, which would give EACCES.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);
    ASSERT_EQ(OpenAsNobody(pty.SlavePath()), 0); // free: anyone may open it
    port->Open();
    // Linux answers EBUSY for a terminal in exclusive mode but lets a process with CAP_SYS_ADMIN
    // through, so the attempt has to be made without root rights.
    EXPECT_EQ(OpenAsNobody(pty.SlavePath()), EBUSY);
    port->Close();
    // The same user gets in again, so the refusal ends with the close and does not stay on the
    // device.
    EXPECT_EQ(OpenAsNobody(pty.SlavePath()), 0);
}

}
