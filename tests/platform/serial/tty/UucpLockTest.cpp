/*
 * Checks how TUucpLock claims a serial device through a PID file in a lock folder: it refuses
 * while the recorded process lives, takes over a lock whose process has ended, and must not block
 * on whatever else stands under the lock's name. The fixture gives a test a temporary folder of
 * its own; the test plants something there or takes a first lock, calls Acquire and reads the file
 * back. Where Acquire could hang, it runs in a forked child whose answer returns through a pipe.
 * The last two tests need no folder and check how the lock file and the default folder get their
 * names.
 */
#include "platform/serial/tty/UucpLock.h"
#include "tests/support/PtyPair.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives the first line without its newline. A file that cannot be opened gives an empty string, on
// which the callers' std::stol throws, so a missing lock file also fails the test.
std::string Slurp(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    return text;
}

// The PID of a process that has certainly ended.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait has reaped the child. Without it the child would stay a zombie, and its PID would
    // still count as existing for kill(pid, 0).
    return child;
}

class UucpLockTest : public ::testing::Test {
protected:
    std::string Folder() const { return dir_.path().toStdString(); }
    std::string LockPath() const { return Folder() + "/LCK..ttyUSB3"; }
    // Six blanks stand before the PID whatever its length; std::stol skips them on reading. The
    // temporary stream is closed at the end of the statement, so the file is complete before
    // Acquire looks at it.
    void WriteLock(pid_t pid) const { std::ofstream(LockPath()) << "      " << pid << "\n"; }

    // Removes the folder and its contents when the fixture goes, so no lock file is carried over
    // into the next test.
    QTemporaryDir dir_;
};

TEST_F(UucpLockTest, CreatesWithOwnPidAndRemovesOnRelease)
{
    TUucpLock lock;
    ASSERT_TRUE(lock.Acquire(Folder(), "/dev/ttyUSB3").Ok());
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(std::stol(Slurp(LockPath())), ::getpid());
    lock.Release();
    EXPECT_NE(::access(LockPath().c_str(), F_OK), 0);
}

TEST_F(UucpLockTest, LiveHolderRefusesAndIsNamed)
{
    // PID 1 runs as long as the system does, which gives a live holder without starting a process.
    WriteLock(1);
    TUucpLock lock;
    const TSysResult r = lock.Acquire(Folder(), "/dev/ttyUSB3");
    EXPECT_EQ(r.Error, EBUSY);
    EXPECT_EQ(lock.Holder(), 1);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(std::stol(Slurp(LockPath())), 1); // someone else's lock stays
}

TEST_F(UucpLockTest, SecondLockInSameProcessRefuses)
{
    TUucpLock first, second;
    ASSERT_TRUE(first.Acquire(Folder(), "/dev/ttyUSB3").Ok());
    // The PID in the file is the caller's own, and still this is a refusal: two lock objects
    // exclude each other even within one process.
    EXPECT_EQ(second.Acquire(Folder(), "/dev/ttyUSB3").Error, EBUSY);
    EXPECT_EQ(second.Holder(), ::getpid());
}

TEST_F(UucpLockTest, StaleLockIsTakenOver)
{
    WriteLock(DeadPid());
    TUucpLock lock;
    ASSERT_TRUE(lock.Acquire(Folder(), "/dev/ttyUSB3").Ok());
    EXPECT_EQ(std::stol(Slurp(LockPath())), ::getpid());
}

TEST_F(UucpLockTest, MissingFolderMeansNoLockButNoFailure)
{
    TUucpLock lock;
    EXPECT_TRUE(lock.Acquire(Folder() + "/absent", "/dev/ttyUSB3").Ok());
    // Ok here means that the caller may go on, not that a lock exists; Held tells the two apart.
    EXPECT_FALSE(lock.Held());
}

// Acquire run in a child process that is killed if it has not answered
// within a generous bound, so a lock that blocks fails the test instead of
// hanging it. The child reports the error code and the failing call.
struct TChildResult {
    // Stays false when the pipe could not be made, the child was killed or it wrote nothing.
    bool Finished = false;
    int Error = 0;
    std::string Call;
};

TChildResult AcquireInChild(const std::string& folder, const std::string& device)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(20);
        // The alarm is set before the lock is touched: after 20 seconds SIGALRM's default action
        // ends the child, even inside a blocking call.
        TUucpLock lock;
        const TSysResult r = lock.Acquire(folder, device);
        const std::string line = std::to_string(r.Error) + " " + r.Call;
        // The _exit that follows runs no destructors, so a lock taken here stays on disk until the
        // parent removes it.
        [[maybe_unused]] ssize_t n = ::write(fds[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    char text[128] = {};
    // The child has ended and the parent has closed its own write end, so read returns 0 for a
    // child that wrote nothing instead of waiting. The short line is kept in the pipe after its
    // writer is gone.
    const ssize_t n = ::read(fds[0], text, sizeof text - 1);
    ::close(fds[0]);
    TChildResult result;
    result.Finished = WIFEXITED(status) && n > 0;
    if (!result.Finished)
        return result;
    const std::string line(text, static_cast<std::size_t>(n));
    // stoi stops at the blank: "16 symbolic link" gives 16, and the text after the first blank
    // becomes Call.
    result.Error = std::stoi(line);
    result.Call = line.substr(line.find(' ') + 1);
    return result;
}

// Anyone may put anything in the lock folder. Whatever stands under the lock's
// name, Acquire answers at once; only a regular file can be a stale lock.
TEST_F(UucpLockTest, WhateverStandsUnderTheLockNameNeverBlocks)
{
    TPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // Not created by the test, so if it exists after Acquire, the dangling link was followed and
    // its target made.
    const std::string elsewhere = Folder() + "/elsewhere";
    struct Case {
        const char* What;
        std::function<void()> Plant;
        int Error;
        const char* Reason;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(LockPath().c_str(), 0666), 0); }, EBUSY, "not a regular file"},
        {"symlink to a terminal", [&] { ASSERT_EQ(::symlink(pty.SlavePath().c_str(), LockPath().c_str()), 0); },
         EBUSY, "symbolic link"},
        {"dangling symlink", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), LockPath().c_str()), 0); }, EBUSY,
         "symbolic link"},
        {"directory", [&] { ASSERT_EQ(::mkdir(LockPath().c_str(), 0777), 0); }, EBUSY, "not a regular file"},
        // A huge file of zeros holds no PID: a stale lock, taken over.
        {"huge file",
         [&] {
             const int fd = ::open(LockPath().c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             // 4 GiB in size but only a hole, so it takes hardly any disk space. The off_t operand
             // matters, since a shift by 32 would overflow a plain int.
             ASSERT_EQ(::ftruncate(fd, off_t{1} << 32), 0);
             ::close(fd);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Two bytes for this round, taken off again below. The newline completes the line; without
        // it a terminal in canonical mode would report no input.
        ASSERT_TRUE(pty.WriteMaster({'k', '\n'}));
        c.Plant();
        const TChildResult r = AcquireInChild(Folder(), "/dev/ttyUSB3");
        ASSERT_TRUE(r.Finished) << "Acquire blocked";
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_NE(r.Call.find(c.Reason), std::string::npos) << r.Call;
        EXPECT_NE(::access(elsewhere.c_str(), F_OK), 0) << "a symlink was followed";
        // The terminal's input was not read by the lock code.
        struct pollfd p {
            pty.Observer(), POLLIN, 0
        };
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        char got[8] = {};
        EXPECT_EQ(::read(pty.Observer(), got, sizeof got), 2);
        EXPECT_EQ(got[0], 'k');
        struct stat st {};
        // lstat looks at the link itself, where stat would follow it. The name must be free again
        // before the next round, since mkfifo, symlink and mkdir fail on an existing one, and a
        // directory needs rmdir.
        if (::lstat(LockPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ::rmdir(LockPath().c_str());
        else
            ::unlink(LockPath().c_str());
    }
}

TEST(UucpLockName, UsesTheDeviceBaseName)
{
    EXPECT_EQ(TUucpLock::LockFileName("/dev/ttyS1"), "LCK..ttyS1");
    EXPECT_EQ(TUucpLock::LockFileName("/dev/pts/4"), "LCK..4");
    EXPECT_EQ(TUucpLock::LockFileName("ttyACM0"), "LCK..ttyACM0");
}

TEST(UucpLockFolder, EnvironmentNamesTheFolder)
{
    // The environment belongs to the whole test process, so the old value is put back at the end.
    // The checks between are EXPECTs, which do not leave the function early.
    const QByteArray saved = qgetenv("ZANDREL_LOCK_DIR");
    qputenv("ZANDREL_LOCK_DIR", "/tmp/private-locks");
    EXPECT_EQ(TUucpLock::DefaultFolder(), "/tmp/private-locks");
    qputenv("ZANDREL_LOCK_DIR", "");
    EXPECT_EQ(TUucpLock::DefaultFolder(), "/var/lock");
    qunsetenv("ZANDREL_LOCK_DIR");
    EXPECT_EQ(TUucpLock::DefaultFolder(), "/var/lock");
    qputenv("ZANDREL_LOCK_DIR", saved);
}

}
