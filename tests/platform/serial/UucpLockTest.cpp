/*
 * Exercises the lock files that serial programs use to keep each other off a device: taking,
 * refusing, taking over and releasing. Tests on the fixture work in a temporary folder of their
 * own, write a holder's PID into the lock file where one is needed, and then compare what Acquire
 * reports with what the file holds.
 */
#include "platform/serial/UucpLock.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives the first line only, and an empty string when the file cannot be read; std::stol then
// throws, which fails the calling test.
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
    // The child has been reaped by now. Left as a zombie it would still own its PID and look alive
    // to a signal probe.
    return child;
}

class UucpLockTest : public ::testing::Test {
protected:
    std::string Folder() const { return fDir.path().toStdString(); }
    std::string LockPath() const { return Folder() + "/LCK..ttyUSB3"; }
    // The temporary stream closes at the end of the statement, so the PID is on disk before
    // Acquire reads it.
    void WriteLock(pid_t pid) const { std::ofstream(LockPath()) << "      " << pid << "\n"; }

    QTemporaryDir fDir;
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
    // PID 1 runs as long as the system does, so this lock cannot count as stale.
    WriteLock(1);
    TUucpLock lock;
    const TSysResult r = lock.Acquire(Folder(), "/dev/ttyUSB3");
    EXPECT_EQ(r.Error, EBUSY);
    EXPECT_EQ(lock.Holder(), 1);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(std::stol(Slurp(LockPath())), 1);  // someone else's lock stays
}

TEST_F(UucpLockTest, SecondLockInSameProcessRefuses)
{
    TUucpLock first, second;
    ASSERT_TRUE(first.Acquire(Folder(), "/dev/ttyUSB3").Ok());
    // A lock holding our own PID is refused too; the file alone does not make second its owner.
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
    // Ok() therefore does not prove that a lock was taken; Held() tells.
    EXPECT_TRUE(lock.Acquire(Folder() + "/absent", "/dev/ttyUSB3").Ok());
    EXPECT_FALSE(lock.Held());
}

TEST(UucpLockName, UsesTheDeviceBaseName)
{
    EXPECT_EQ(TUucpLock::LockFileName("/dev/ttyS1"), "LCK..ttyS1");
    // Only the last path component counts, so the pts folder leaves no trace in the name.
    EXPECT_EQ(TUucpLock::LockFileName("/dev/pts/4"), "LCK..4");
    EXPECT_EQ(TUucpLock::LockFileName("ttyACM0"), "LCK..ttyACM0");
}

TEST(UucpLockFolder, EnvironmentNamesTheFolder)
{
    const QByteArray saved = qgetenv("ZANDREL_LOCK_DIR");
    qputenv("ZANDREL_LOCK_DIR", "/tmp/private-locks");
    EXPECT_EQ(TUucpLock::DefaultFolder(), "/tmp/private-locks");
    // An empty value counts as unset, and both give the default folder.
    qputenv("ZANDREL_LOCK_DIR", "");
    EXPECT_EQ(TUucpLock::DefaultFolder(), "/var/lock");
    qunsetenv("ZANDREL_LOCK_DIR");
    EXPECT_EQ(TUucpLock::DefaultFolder(), "/var/lock");
    qputenv("ZANDREL_LOCK_DIR", saved);
}

}
