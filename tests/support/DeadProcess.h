#pragma once
// The process id of a process that has ended and been reaped: a name for
// files a crashed run of the program would have left behind.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline pid_t DeadProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
