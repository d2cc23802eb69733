#include "platform/serial/tty/UucpLock.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is found under a lock file's name.
struct TLockFile {
    // Set when the name holds something this program must not take over:
    // the failing call to report.
    const char* Foreign = nullptr;
    pid_t Pid = 0; // the PID in a regular lock file, 0 when none
};

// Opens without following a symlink and without blocking (a FIFO or a
// terminal placed in the world-writable lock folder would otherwise hang the
// open or the read), and reads a PID only from a regular file: ASCII
// (possibly padded) or the old binary form.
TLockFile InspectLockFile(const std::string& path)
{
    TLockFile found;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A file that vanished meanwhile is no lock at all; a symlink or a
        // lock that cannot be read is someone's, never a stale lock.
        if (errno == ELOOP)
            found.Foreign = "lock file (a symbolic link)";
        else if (errno != ENOENT)
            found.Foreign = "lock file (unreadable)";
        return found;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        found.Foreign = "lock file (not a regular file)";
        return found;
    }
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return found;
    if (n == sizeof(int) && (text[0] < ' ' || text[0] > '9')) {
        int binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        found.Pid = binary;
        return found;
    }
    const long pid = std::strtol(text, nullptr, 10);
    found.Pid = pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
    return found;
}

bool ProcessAlive(pid_t pid)
{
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
    holder_ = 0;
    if (folder.empty() || ::access(folder.c_str(), W_OK) != 0)
        return {};
    wanted_ = folder + "/" + LockFileName(devicePath);
    TSysResult r = TryCreate();
    if (r.Error != EEXIST)
        return r;
    const TLockFile found = InspectLockFile(wanted_);
    if (found.Foreign)
        return SysFailure(found.Foreign, EBUSY);
    if (ProcessAlive(found.Pid)) {
        holder_ = found.Pid;
        return SysFailure("lock file", EBUSY);
    }
    ::unlink(wanted_.c_str());
    r = TryCreate();
    if (r.Error == EEXIST) {
        holder_ = InspectLockFile(wanted_).Pid;
        return SysFailure("lock file", EBUSY);
    }
    return r;
}

TSysResult TUucpLock::TryCreate()
{
    const int fd = ::open(wanted_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const TSysResult r = SysCall("open(lock file)", fd);
    if (!r.Ok())
        return r;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const TSysResult w = SysCall("write(lock file)", ::write(fd, text, static_cast<size_t>(length)));
    ::close(fd);
    if (!w.Ok()) {
        ::unlink(wanted_.c_str());
        return w;
    }
    path_ = wanted_;
    return r;
}

void TUucpLock::Release()
{
    if (path_.empty())
        return;
    // Remove only a lock that is still ours.
    const TLockFile found = InspectLockFile(path_);
    if (!found.Foreign && found.Pid == ::getpid())
        ::unlink(path_.c_str());
    path_.clear();
}
