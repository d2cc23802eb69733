/*
 * Checks the search of /proc/locks text for the process that holds a flock on a given device and
 * inode, and the lookup of a process name by pid.
 */
#include "platform/serial/tty/ProcLocks.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Device numbers are hexadecimal and the inode is decimal: 00:1a:6 is major 0, minor 0x1a, inode
// 6. The "->" line is a process still waiting for lock 2.
constexpr const char* kLocks = "1: POSIX  ADVISORY  WRITE 900 00:05:88 0 EOF\n"
                               "2: FLOCK  ADVISORY  WRITE 4711 00:1a:6 0 EOF\n"
                               "2: -> FLOCK  ADVISORY  WRITE 4712 00:1a:6 0 EOF\n"
                               "3: FLOCK  ADVISORY  WRITE 815 00:05:88 0 EOF\n";

struct HolderCase {
    unsigned Major, Minor;
    unsigned long Inode;
    pid_t Pid;
};

class FlockHolderParsing : public ::testing::TestWithParam<HolderCase> {};

TEST_P(FlockHolderParsing, FindsTheHolderNotTheWaiter)
{
    const HolderCase c = GetParam();
    EXPECT_EQ(FlockHolderIn(kLocks, c.Major, c.Minor, c.Inode), c.Pid);
}

// Pid 0 means that no flock matches; major, minor and inode must all agree.
INSTANTIATE_TEST_SUITE_P(Cases, FlockHolderParsing,
                         ::testing::Values(HolderCase{0x00, 0x1a, 6, 4711},
                                           HolderCase{0x00, 0x05, 88, 815}, // POSIX lock skipped
                                           HolderCase{0x00, 0x1a, 7, 0}, HolderCase{0x01, 0x1a, 6, 0}));

TEST(ProcessName, NamesThisProcess)
{
    EXPECT_FALSE(ProcessName(::getpid()).empty());
    EXPECT_TRUE(ProcessName(0).empty());
}

}
