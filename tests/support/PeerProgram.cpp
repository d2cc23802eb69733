/*
 * Forks a child that runs a program with a given descriptor as its stdin and stdout, then tracks
 * it until it is reaped. Running() does the reaping and stores the exit status, so WaitEnd, Signal
 * and the destructor go through it before touching the pid.
 */
#include "tests/support/PeerProgram.h"

#include "tests/support/Waits.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

TPeerProgram::TPeerProgram(const std::vector<std::string>& argv, int fd, const std::string& folder,
                           const std::string& errorFile)
{
    // Everything the child needs is ready before the fork: it may only make
    // async-signal-safe calls until exec.
    std::vector<char*> args;
    for (const std::string& each : argv)
        args.push_back(const_cast<char*>(each.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ != 0)
        return;
    // The flag belongs to the open file description, so the caller's descriptor turns blocking
    // too.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ::dup2(fd, STDIN_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (error >= 0)
        ::dup2(error, STDERR_FILENO);
    if (::chdir(folder.c_str()) != 0)
        ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

TPeerProgram::~TPeerProgram()
{
    if (!Running())
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

bool TPeerProgram::Running()
{
    if (pid_ <= 0 || ended_)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    // From here on the pid may be reused, so it is neither waited for nor signalled again.
    ended_ = true;
    // Death by SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

bool TPeerProgram::WaitEnd(int timeoutMs)
{
    return RunEventLoopUntil([this] { return !Running(); }, timeoutMs);
}

void TPeerProgram::Signal(int signal)
{
    if (Running())
        ::kill(pid_, signal);
}
