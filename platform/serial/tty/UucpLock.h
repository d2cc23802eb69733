#pragma once
// A UUCP lock file "LCK..<device base name>" holding the owner's PID in ASCII,
// the convention other terminal programs follow. A lock whose process is gone
// is stale and taken over. Without a writable lock folder no lock is taken and
// Acquire succeeds: the other two locks (flock, TIOCEXCL) still apply.
// DefaultFolder() is /var/lock unless the environment variable
// ZANDREL_LOCK_DIR names another folder (tests use a private one).
//
// Threads: the owner's thread.
// The lock folder is writable by every user, so whatever is found under the
// lock's name is opened without following links and without blocking, and
// only a regular file counts as a lock: a FIFO, a terminal, a symlink, a
// folder or an unreadable file is taken as held by someone else.
//
// Errors: Acquire gives EBUSY when a live process holds the lock (Holder()
// then names it) or the name holds something that is no lock file (the
// result's Call says what), or the errno of creating the file.
#include "platform/system/SysCall.h"

#include <string>
#include <sys/types.h>

class TUucpLock {
public:
    TUucpLock() = default;
    TUucpLock(const TUucpLock&) = delete;
    TUucpLock& operator=(const TUucpLock&) = delete;
    ~TUucpLock() { Release(); }

    TSysResult Acquire(const std::string& folder, const std::string& devicePath);
    void Release();

    bool Held() const { return !path_.empty(); }
    pid_t Holder() const { return holder_; }

    static std::string LockFileName(const std::string& devicePath);
    static std::string DefaultFolder();

private:
    TSysResult TryCreate();

    std::string path_;
    std::string wanted_;
    pid_t holder_ = 0;
};
