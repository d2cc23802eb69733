/*
 * Builds a pseudo-terminal pair in Open and passes bytes through its master end. Open first
 * creates the master, then narrows the slave's mode and unlocks it, and last opens its own slave
 * descriptor and makes it raw. A step that fails once the master exists leaves through Fail, which
 * closes what was opened. Calls for modem lines answer ENOTTY.
 */
#include "platform/serial/tty/PtyDevice.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

TPtyDevice::~TPtyDevice()
{
    Close();
}

TSysResult TPtyDevice::Fail(TSysResult r)
{
    Close();
    return r;
}

TSysResult TPtyDevice::Open(const std::string& path)
{
    Close();
    if (path != kPath)
        return SysFailure(kPathStep, EINVAL);
    TSysResult r = SysCall("posix_openpt", ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!r.Ok())
        return r;
    master_ = static_cast<int>(r.Value);
    r = SysCall("grantpt", ::grantpt(master_));
    char name[PATH_MAX] = {};
    // ptsname_r returns an error number on failure, so its result is mapped to the 0 or -1 the
    // other calls give.
    if (r.Ok())
        r = SysCall("ptsname", ::ptsname_r(master_, name, sizeof name) == 0 ? 0 : -1);
    // The far end is the user's alone before anyone can open it (it stays
    // locked until unlockpt): a devpts mounted with mode=620 would let the
    // group tty write to it.
    if (r.Ok())
        r = SysCall("chmod", ::chmod(name, kFarEndMode));
    if (r.Ok())
        r = SysCall("unlockpt", ::unlockpt(master_));
    if (!r.Ok())
        return Fail(r);
    r = SysCall("open", ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!r.Ok())
        return Fail(r);
    // From here Close has both descriptors to release; holding this one keeps the master from
    // seeing a hang-up when the other program leaves.
    slave_ = static_cast<int>(r.Value);
    struct termios raw {};
    r = SysCall("tcgetattr", ::tcgetattr(slave_, &raw));
    if (!r.Ok())
        return Fail(r);
    ::cfmakeraw(&raw);
    r = SysCall("tcsetattr", ::tcsetattr(slave_, TCSANOW, &raw));
    if (!r.Ok())
        return Fail(r);
    // Set last, so FarEnd stays empty until the pair is ready for use.
    farEnd_ = name;
    return {};
}

void TPtyDevice::Close()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
    farEnd_.clear();
}

// The far end sets its own line; a pair carries any setting and rate.
TSysResult TPtyDevice::Apply(const TRawLine& line, TRateReadBack& rate)
{
    // Old and new rate are both given as the one asked for, so the setting reads as taken exactly.
    rate = {line.Speed, line.Speed};
    return {};
}

TSysResult TPtyDevice::Purge()
{
    return SysCall("tcflush", ::tcflush(master_, TCIOFLUSH));
}

TSysResult TPtyDevice::SetOutput(TOutputLine, bool)
{
    return SysFailure("ioctl(TIOCMBIS)", ENOTTY);
}

TSysResult TPtyDevice::ReadInputs(TModemInputs&)
{
    return SysFailure("ioctl(TIOCMGET)", ENOTTY);
}

TSysResult TPtyDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    return SysCall("read", ::read(master_, buffer, count));
}

TSysResult TPtyDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    return SysCall("write", ::write(master_, buffer, count));
}

TSysResult TPtyDevice::WaitWritable(int timeoutMs)
{
    struct pollfd p {
        master_, POLLOUT, 0
    };
    return SysCall("poll", ::poll(&p, 1, timeoutMs));
}
