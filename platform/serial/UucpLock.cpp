/*
 * Guards a serial device with a lock file that holds its owner's PID. Acquire first drops the lock
 * held before, then creates the file exclusively; on a collision it reads the PID, and removes the
 * file for one more try when that process is gone. fPath is set once the PID is written, and
 * Release acts on that path alone.
 */
#include "platform/serial/UucpLock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The PID in a lock file: ASCII (possibly padded), or the old binary form.
pid_t ReadLockPid(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    // Four bytes fit both forms: "1234" starts with a digit and is parsed as text, a first byte
    // outside ' ' to '9' marks a binary int.
    if (n == sizeof(int) && (text[0] < ' ' || text[0] > '9')) {
        int binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        return binary;
    }
    return static_cast<pid_t>(std::strtol(text, nullptr, 10));
}

bool ProcessAlive(pid_t pid)
{
    // kill would address a process group for 0 or a negative PID; an unreadable lock file also
    // reads as 0 and so counts as stale.
    if (pid <= 0)
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}

std::string TUucpLock::LockFileName(const std::string& devicePath)
{
    const auto slash = devicePath.find_last_of('/');
    return "LCK.." + (slash == std::string::npos ? devicePath : devicePath.substr(slash + 1));
}

std::string TUucpLock::DefaultFolder()
{
    const char* folder = std::getenv("ZANDREL_LOCK_DIR");
    return folder != nullptr && *folder != '\0' ? folder : "/var/lock";
}

TSysResult TUucpLock::Acquire(const std::string& folder, const std::string& devicePath)
{
    Release();
    fHolder = 0;
    // Without a writable folder the device is used unlocked: this counts as success, and fPath
    // stays empty.
    if (folder.empty() || ::access(folder.c_str(), W_OK) != 0)
        return {};
    fWanted = folder + "/" + LockFileName(devicePath);
    TSysResult r = TryCreate();
    if (r.Error != EEXIST)
        return r;
    const pid_t pid = ReadLockPid(fWanted);
    if (ProcessAlive(pid)) {
        fHolder = pid;
        return SysFailure("lock file", EBUSY);
    }
    ::unlink(fWanted.c_str());
    r = TryCreate();
    // Another process created the file after the unlink, so that one is the holder now.
    if (r.Error == EEXIST) {
        fHolder = ReadLockPid(fWanted);
        return SysFailure("lock file", EBUSY);
    }
    return r;
}

TSysResult TUucpLock::TryCreate()
{
    const int fd = ::open(fWanted.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const TSysResult r = SysCall("open(lock file)", fd);
    if (!r.Ok())
        return r;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const TSysResult w = SysCall("write(lock file)", ::write(fd, text, static_cast<size_t>(length)));
    ::close(fd);
    if (!w.Ok()) {
        ::unlink(fWanted.c_str());
        return w;
    }
    fPath = fWanted;
    return r;
}

void TUucpLock::Release()
{
    if (fPath.empty())
        return;
    // Remove only a lock that is still ours.
    if (ReadLockPid(fPath) == ::getpid())
        ::unlink(fPath.c_str());
    fPath.clear();
}
