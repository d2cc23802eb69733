#pragma once
// Runs a piece of a test as an unprivileged user. Tests run as root, who may
// write into any folder, so "this user may not write here" needs another
// user: the body runs in a forked child process that has dropped to the uid
// and gid of nobody (65534), and its result comes back as the exit status.
//
// Threads: the test's thread; the child runs only the body and then ends with
// _exit, so no test state or exit handler runs twice.
#include <functional>
#include <sys/types.h>

inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

bool RunningAsRoot();

// The body's result in the child; false when the child could not drop its
// privileges or died.
bool RunAsNobody(const std::function<bool()>& body);
