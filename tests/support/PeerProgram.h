#pragma once
// A program the test starts on a descriptor it holds (the far end of a
// pseudo-terminal), as a peer of the port under test: lrzsz's rx and rb, say.
// The descriptor becomes the program's standard input and output (blocking),
// its standard error goes to a file, and it runs in a folder of the test's
// choosing. The destructor kills a program still running.
//
// Threads: the test's thread. Waits run the Qt event loop meanwhile, so the
// window under test goes on working; they are bounded.
#include <string>
#include <vector>

#include <sys/types.h>

class TPeerProgram {
public:
    // argv[0] is looked up in PATH. Started() is false when the fork failed.
    TPeerProgram(const std::vector<std::string>& argv, int fd, const std::string& folder,
                 const std::string& errorFile);
    ~TPeerProgram();
    TPeerProgram(const TPeerProgram&) = delete;
    TPeerProgram& operator=(const TPeerProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running();
    // Waits for the end while the event loop runs; false when it did not end
    // within timeoutMs.
    bool WaitEnd(int timeoutMs);
    // The exit status once ended: the exit code, or 128 + the signal.
    int ExitCode() const { return exitCode_; }
    void Signal(int signal);

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
};
