#pragma once
// The result of one system call: its return value, or the errno it left
// together with the call's name. Wrap a call as SysCall("read", ::read(...)):
// the arguments are evaluated first, so errno is read right after the call.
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

inline TSysResult SysFailure(const char* call, int error) { return {-1, error, call}; }
