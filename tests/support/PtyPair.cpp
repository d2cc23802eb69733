/*
 * Opens a pseudo-terminal master plus an extra slave descriptor, and moves bytes through the
 * master against a deadline. Both ends are non-blocking, so reads and writes try first and poll
 * only when the kernel has nothing to give or no room. A failed step in the constructor leaves a
 * descriptor at -1, which is what Ok() tests.
 */
#include "tests/support/PtyPair.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Never negative, since poll would take that as waiting without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}

TPtyPair::TPtyPair()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        CloseMaster();
        return;
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        CloseMaster();
        return;
    }
    slavePath_ = name;
    observer_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

TPtyPair::~TPtyPair()
{
    CloseObserver();
    CloseMaster();
}

bool TPtyPair::WriteMaster(const std::vector<std::uint8_t>& bytes, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return false;
        // Waits at most 10 ms at a time, then tries the write again whatever poll said.
        struct pollfd p {master_, POLLOUT, 0};
        ::poll(&p, 1, left < 10 ? left : 10);
    }
    return true;
}

std::vector<std::uint8_t> TPtyPair::ReadMaster(std::size_t count, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> got;
    std::uint8_t chunk[4096];
    while (got.size() < count) {
        // Never takes more than was asked for; further bytes stay queued for the next call.
        const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - got.size()));
        if (n > 0) {
            got.insert(got.end(), chunk, chunk + n);
            continue;
        }
        // A hang-up or other error ends the read early, with the bytes got so far.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            break;
        struct pollfd p {master_, POLLIN, 0};
        ::poll(&p, 1, left);
    }
    return got;
}

void TPtyPair::CloseMaster()
{
    if (master_ < 0)
        return;
    ::close(master_);
    // Makes a second call, such as the destructor's, do nothing rather than close a reused
    // descriptor number.
    master_ = -1;
}

void TPtyPair::CloseObserver()
{
    if (observer_ < 0)
        return;
    ::close(observer_);
    observer_ = -1;
}
