/*
 * Looks up a lock's holder by matching device and inode against the lines of /proc/locks, then
 * turns the PID into a name through /proc. A PID of 0, meaning no holder was found, gives an empty
 * name, so the two calls can be chained without a check.
 */
#include "platform/serial/tty/ProcLocks.h"

#include <cstdio>
#include <fstream>
#include <sstream>

pid_t FlockHolderIn(std::string_view procLocks, unsigned major, unsigned minor, unsigned long inode)
{
    std::istringstream lines{std::string(procLocks)};
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("->") != std::string::npos || line.find("FLOCK") == std::string::npos)
            continue;
        char kind[16], mode[16], access[16];
        int pid = 0;
        unsigned maj = 0, min = 0;
        unsigned long ino = 0;
        // The device numbers are hexadecimal and the inode decimal. The skipped leading number is
        // not counted, hence 7 results.
        if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%lu", kind, mode, access, &pid, &maj, &min,
                        &ino)
            != 7)
            continue;
        if (maj == major && min == minor && ino == inode)
            return pid;
    }
    return 0;
}

pid_t FlockHolder(unsigned major, unsigned minor, unsigned long inode)
{
    std::ifstream file("/proc/locks");
    std::ostringstream text;
    text << file.rdbuf();
    return FlockHolderIn(text.str(), major, minor, inode);
}

std::string ProcessName(pid_t pid)
{
    if (pid <= 0)
        return {};
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}
