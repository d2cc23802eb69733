#pragma once
// The waits of a port's open that can take seconds: a network port's name
// lookup, its connect and its negotiation with the server. They go through
// OpenWaitPoll, a poll on one descriptor. Inside a TOpenWaitScope (the port
// component's Open) and with a hook set, the hook runs them instead: the
// program's hook (WaitInEventLoop) lets the window paint and its timers and
// the other port run meanwhile, so a connect to a slow server does not freeze
// the window. Anywhere else, and without a hook, it is a plain poll.
//
// Threads: SetOpenWaitHook on the UI thread before any port opens. A scope
// counts on its own thread only; the hook runs on the thread that opens.
// Errors: as poll: > 0 ready, 0 timed out, -1 with errno.
#include <functional>

using TOpenWaitHook = std::function<int(int fd, short events, int timeoutMs)>;

void SetOpenWaitHook(TOpenWaitHook hook);

int OpenWaitPoll(int fd, short events, int timeoutMs);

// Marks the calling thread as opening a port for the life of the object.
class TOpenWaitScope {
public:
    TOpenWaitScope();
    ~TOpenWaitScope();
    TOpenWaitScope(const TOpenWaitScope&) = delete;
    TOpenWaitScope& operator=(const TOpenWaitScope&) = delete;
};
