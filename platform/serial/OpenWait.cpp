/*
 * Sends a wait either to the installed hook or to poll, depending on the calling thread's scope
 * count.
 */
#include "platform/serial/OpenWait.h"

#include <poll.h>

namespace {

TOpenWaitHook& Hook()
{
    static TOpenWaitHook hook;
    return hook;
}

// A count, so leaving a nested scope keeps the outer one in force.
thread_local int tOpening = 0;

} // namespace

void SetOpenWaitHook(TOpenWaitHook hook) { Hook() = std::move(hook); }

int OpenWaitPoll(int fd, short events, int timeoutMs)
{
    if (tOpening > 0 && Hook())
        return Hook()(fd, events, timeoutMs);
    struct pollfd p {fd, events, 0};
    return ::poll(&p, 1, timeoutMs);
}

TOpenWaitScope::TOpenWaitScope() { ++tOpening; }

TOpenWaitScope::~TOpenWaitScope() { --tOpening; }
