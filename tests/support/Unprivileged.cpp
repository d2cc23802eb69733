/*
 * Runs a check in a forked child under another user and reduces its exit status to a bool.
 */
#include "tests/support/Unprivileged.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

bool RunAsNobody(const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Groups and gid go first: once setuid has given up root, the process may no longer change
        // them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGid) != 0 || ::setuid(kNobodyUid) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
