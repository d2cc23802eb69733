// The system's device list, on this machine's own tty devices (nothing is
// opened).
#include "platform/serial/tty/SystemConsole.h"
#include "platform/ports/UdevPortCatalog.h"
#include "tests/support/FakePorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

dev_t NumberOf(const std::string& path)
{
    struct stat st {};
    // st_rdev is the number of the device the node stands for; st_dev would be that of the file
    // system holding it. 0 means there is no such node.
    return ::stat(path.c_str(), &st) == 0 ? st.st_rdev : 0;
}

TEST(UdevPortCatalog, ListsHardwareLinesAndMarksTheConsole)
{
    const std::vector<TPortEntry> entries = TUdevPortCatalog().List();
    const TDeviceNumbers consoles = SystemConsoleDevices();
    for (const TPortEntry& entry : entries) {
        SCOPED_TRACE(entry.DevicePath);
        EXPECT_EQ(entry.DevicePath, "/dev/" + entry.KernelName);
        // Virtual terminals, the console alias and pseudo-terminals have no
        // hardware behind them.
        EXPECT_FALSE(entry.KernelName.rfind("tty", 0) == 0 && entry.KernelName.size() > 3
                     && std::isdigit(static_cast<unsigned char>(entry.KernelName[3])));
        EXPECT_NE(entry.KernelName, "console");
        EXPECT_NE(entry.KernelName, "ptmx");
        EXPECT_EQ(entry.Console, IsConsoleDevice(NumberOf(entry.DevicePath), consoles));
        if (entry.KernelName.rfind("ttyS", 0) == 0) {
            std::ifstream type("/sys/class/tty/" + entry.KernelName + "/type");
            // Stays 0 when the file cannot be read, so that fails the check too; the kernel gives
            // type 0 to a ttyS line with no port behind it.
            int uart = 0;
            type >> uart;
            EXPECT_NE(uart, 0) << "a ttyS line without a UART is offered";
        }
    }
    // This machine's console is its first serial line.
    const dev_t ttyS0 = NumberOf("/dev/ttyS0");
    // Only the part below is skipped; the checks on the entries have already run.
    if (ttyS0 == 0 || !IsConsoleDevice(ttyS0, consoles))
        GTEST_SKIP() << "ttyS0 is not a console here";
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const TPortEntry& e) { return e.KernelName == "ttyS0"; });
    ASSERT_NE(found, entries.end());
    EXPECT_TRUE(found->Console);
    EXPECT_FALSE(found->Driver.empty());
}

TEST(PortWatcher, ListenersMayLeaveWhileTheOthersRun)
{
    TFakePortWatcher watcher;
    std::vector<int> calls;
    // Captured by reference, because the id is known only after the first listener is subscribed.
    int second = 0;
    watcher.Subscribe([&] {
        calls.push_back(1);
        watcher.Unsubscribe(second);
    });
    second = watcher.Subscribe([&] { calls.push_back(2); });
    const int third = watcher.Subscribe([&] { calls.push_back(3); });
    // Listener 1 runs and removes 2 before its turn, then 3 runs: 1, 3. With 3 gone too, the
    // second Raise adds only 1, whose call removes the id of 2 once more, which must do no harm.
    watcher.Raise();
    watcher.Unsubscribe(third);
    watcher.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 1}));
}

}
