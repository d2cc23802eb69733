// The far end of a "pty" port is its owner's alone from the start: on this
// machine's devpts, and on one mounted as stock Debian does (mode=620, group
// write access), set up in a mount namespace of a child process.
#include "platform/serial/tty/PtyDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child reports through its exit status.
enum TChildResult : int {
    kFarEndPrivate = 0,
    kFarEndOpen = 1,
    kPlainPairNotOpen = 2, // the stock mount did not give a plain pair group access
    kNoNamespace = 77,     // no private mount could be made: the case cannot run
};

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

// In the child, on a devpts of its own mounted with mode=620: a plain pair's
// far end has that mode, the port's has 0600.
[[noreturn]] void CheckOnStockMount()
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("devpts", "/dev/pts", "devpts", 0, "newinstance,mode=0620,ptmxmode=0666") != 0
        || ::mount("/dev/pts/ptmx", "/dev/ptmx", nullptr, MS_BIND, nullptr) != 0)
        ::_exit(kNoNamespace);
    const int plain = ::posix_openpt(O_RDWR | O_NOCTTY);
    char name[64] = {};
    if (plain < 0 || ::ptsname_r(plain, name, sizeof name) != 0 || ModeOf(name) != 0620)
        ::_exit(kPlainPairNotOpen);
    TPtyDevice device;
    if (!device.Open("pty").Ok())
        ::_exit(kFarEndOpen);
    ::_exit(ModeOf(device.FarEnd()) == 0600 ? kFarEndPrivate : kFarEndOpen);
}

} // namespace

TEST(PtyDevice, TheFarEndIsTheOwnersAloneAndOpensForThem)
{
    TPtyDevice device;
    ASSERT_TRUE(device.Open("pty").Ok());
    const std::string farEnd = device.FarEnd();
    struct stat st {};
    ASSERT_EQ(::stat(farEnd.c_str(), &st), 0) << farEnd;
    EXPECT_EQ(st.st_mode & 07777, TPtyDevice::kFarEndMode) << farEnd;
    EXPECT_EQ(st.st_uid, ::getuid());
    // The program it is for opens it and is heard.
    const int fd = ::open(farEnd.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    std::uint8_t b = 0;
    TSysResult r;
    for (int i = 0; i < 500 && (r = device.Read(&b, 1)).Error == EAGAIN; ++i)
        ::usleep(1000);
    EXPECT_EQ(r.Value, 1);
    EXPECT_EQ(b, 'x');
    ::close(fd);
    device.Close();
}

TEST(PtyDevice, OnADevptsThatGivesTheGroupWriteAccessTheFarEndIsStillPrivate)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        CheckOnStockMount();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace)
        GTEST_SKIP() << "no private mount namespace (needs CAP_SYS_ADMIN)";
    EXPECT_NE(WEXITSTATUS(status), kPlainPairNotOpen) << "the fixture did not reproduce a mode=620 devpts";
    EXPECT_EQ(WEXITSTATUS(status), kFarEndPrivate);
}
