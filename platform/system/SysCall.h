#pragma once
// The result of one system call: its return value, or the errno it left
// together with the call's name. Wrap a call as SysCall("read", ::read(...)):
// the arguments are evaluated first, so errno is read right after the call.
// SysCallRetry makes a call again for as long as a signal interrupts it
// (EINTR), for calls that are safe to repeat: open, read, write and the
// like. Not for close, which has let go of the descriptor even then.
//
// Threads: plain values, any thread.
#include <cerrno>

struct TSysResult {
    long Value = 0;
    int Error = 0;
    const char* Call = "";

    bool Ok() const { return Error == 0; }
};

inline TSysResult SysCall(const char* call, long rc)
{
    if (rc < 0)
        return {rc, errno, call};
    return {rc, 0, call};
}

// A failure not read from errno: one of our own checks, or a call's error
// passed on under another name.
inline TSysResult SysFailure(const char* call, int error)
{
    return {-1, error, call};
}

// SysCallRetry("read", [&] { return ::read(fd, buffer, size); })
template <typename Call>
TSysResult SysCallRetry(const char* call, Call&& makeCall)
{
    for (;;) {
        const TSysResult r = SysCall(call, static_cast<long>(makeCall()));
        if (r.Error != EINTR)
            return r;
    }
}
