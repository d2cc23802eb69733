/*
 * Opens a serial device for one program at a time and works it through its descriptor. Open goes
 * through the console check, the lock file, the open itself, a second console check, a terminal
 * probe, flock and exclusive mode; from the open onwards a failure leaves through Fail, which
 * undoes the steps before it. framing_, settled at the end of Open, decides how Apply compares
 * settings, which form reads have and whether SetBreak reaches the driver. When a lock is held
 * elsewhere, holder_ keeps the process found.
 */
#include "platform/serial/tty/TermiosDevice.h"

#include "platform/serial/tty/ProcLocks.h"
#include "platform/serial/tty/SystemConsole.h"
#include "platform/serial/tty/Termios2.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Unix98 pseudo-terminal slaves use majors 136 to 143.
bool IsPseudoTerminal(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const unsigned m = major(st.st_rdev);
    return S_ISCHR(st.st_mode) && m >= 136 && m <= 143;
}

// Whether fd's device, or the device behind it, is one of the consoles.
bool OpensConsole(int fd, const TDeviceNumbers& consoles)
{
    struct stat st {};
    // A descriptor that cannot be examined counts as a console, so doubt leads to a refusal.
    if (::fstat(fd, &st) != 0 || IsConsoleDevice(st.st_rdev, consoles))
        return true;
    unsigned int behind = 0;
    // An alias such as /dev/console has numbers of its own; TIOCGDEV tells the terminal really
    // behind it. A device that does not know the call is judged by its own numbers alone.
    return ::ioctl(fd, TIOCGDEV, &behind) == 0 && IsConsoleDevice(makedev(major(behind), minor(behind)), consoles);
}

// The device a path leads to: a /dev/serial/by-id/... name and the ttyUSB0 it
// points at are one device, with one lock file. The path itself when it
// cannot be resolved (the open then gives the reason).
std::string ResolvedDevice(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}

TTermiosDevice::TTermiosDevice(std::string lockFolder, TConsoleList consoles)
    : lockFolder_(std::move(lockFolder))
    , consoles_(std::move(consoles))
{
}

TTermiosDevice::~TTermiosDevice()
{
    Close();
}

TSysResult TTermiosDevice::Fail(TSysResult r)
{
    Close();
    return r;
}

TSysResult TTermiosDevice::Open(const std::string& path)
{
    Close();
    // Close leaves holder_ alone, so what a failed Open found stays readable until the next Open
    // clears it here.
    holder_ = {};
    const TDeviceNumbers consoles = consoles_();
    const std::string device = ResolvedDevice(path);
    struct stat st {};
    // Checked before the open, so that a known console is refused without its line being touched.
    // The check on the descriptor further down covers a device behind this one, and a path that
    // changed in between.
    if (::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && IsConsoleDevice(st.st_rdev, consoles))
        return SysFailure(kConsoleStep, EBUSY);
    TSysResult r = lock_.Acquire(lockFolder_, device);
    if (!r.Ok()) {
        holder_.Pid = lock_.Holder();
        holder_.Name = ProcessName(holder_.Pid);
        return r;
    }
    r = SysCall("open", ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!r.Ok())
        return Fail(r);
    fd_ = static_cast<int>(r.Value);
    if (OpensConsole(fd_, consoles))
        return Fail(SysFailure(kConsoleStep, EBUSY));
    struct termios probe {};
    // The settings read here are not used: the call fails on a device that is not a terminal,
    // which ends the Open before any lock is put on it.
    r = SysCall("tcgetattr", ::tcgetattr(fd_, &probe));
    if (!r.Ok())
        return Fail(r);
    r = SysCall("flock", ::flock(fd_, LOCK_EX | LOCK_NB));
    if (!r.Ok()) {
        FindHolder(device);
        // A lock held by another is reported as EBUSY, the same error as for a console; other
        // errors pass through.
        return Fail(SysFailure("flock", r.Error == EWOULDBLOCK ? EBUSY : r.Error));
    }
    // TIOCEXCL keeps out opens that take no lock at all (root excepted).
    r = SysCall("ioctl(TIOCEXCL)", ::ioctl(fd_, TIOCEXCL));
    if (!r.Ok())
        return Fail(r);
    framing_ = IsPseudoTerminal(fd_) ? TFraming::Virtual : TFraming::Real;
    return {};
}

void TTermiosDevice::FindHolder(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    // /proc/locks names the file that is locked, so this takes st_dev, the file system holding the
    // node, and not st_rdev, the device the node stands for.
    holder_.Pid = FlockHolder(major(st.st_dev), minor(st.st_dev), st.st_ino);
    holder_.Name = ProcessName(holder_.Pid);
}

void TTermiosDevice::Close()
{
    // Exclusive mode belongs to the terminal and not to this descriptor, so it is lifted while the
    // descriptor is still open; otherwise it could outlast the close if another process has the
    // device open.
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    // Released after the close, so that whoever gets the lock file next finds the device already
    // let go.
    lock_.Release();
}

TSysResult TTermiosDevice::Apply(const TRawLine& line, TRateReadBack& rate)
{
    // The comparison below uses the settings as adapted to the framing, not the ones passed in,
    // since those adapted are what the driver was given.
    const TRawLine want = LineForFraming(line, framing_);
    TRawLine before;
    TSysResult r = GetRawLine(fd_, before);
    if (!r.Ok())
        return r;
    r = SetRawLine(fd_, want);
    if (!r.Ok())
        return r;
    TRawLine got;
    r = GetRawLine(fd_, got);
    if (!r.Ok())
        return r;
    // A driver that cannot make a rate keeps the old one, rounds it or falls
    // back to another, and still succeeds: only the read-back tells.
    rate = {before.Speed, got.Speed};
    // rate is already filled in at this point, so the caller learns the old and the new speed even
    // when the read-back does not match.
    if (!LineReadBackMatches(want, got, framing_))
        return SysFailure(kReadBackStep, EINVAL);
    return r;
}

TReadForm TTermiosDevice::ReadForm() const
{
    return framing_ == TFraming::Virtual ? TReadForm::Raw : TReadForm::Marked;
}

TSysResult TTermiosDevice::Purge()
{
    return SysCall("tcflush", ::tcflush(fd_, TCIOFLUSH));
}

TSysResult TTermiosDevice::SetOutput(TOutputLine line, bool on)
{
    int bits = line == TOutputLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
    // TIOCMBIS and TIOCMBIC change just the bits given, so switching DTR leaves RTS as it was, and
    // the other way round.
    TSysResult r =
        SysCall(on ? "ioctl(TIOCMBIS)" : "ioctl(TIOCMBIC)", ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits));
    // Drivers without modem lines may answer EINVAL; it becomes ENOTTY so that callers have one
    // error to test for.
    if (r.Error == EINVAL)
        r.Error = ENOTTY;
    return r;
}

TSysResult TTermiosDevice::ReadInputs(TModemInputs& inputs)
{
    int bits = 0;
    TSysResult r = SysCall("ioctl(TIOCMGET)", ::ioctl(fd_, TIOCMGET, &bits));
    if (r.Error == EINVAL)
        r.Error = ENOTTY;
    if (!r.Ok())
        return r;
    inputs.Cts = (bits & TIOCM_CTS) != 0;
    inputs.Dsr = (bits & TIOCM_DSR) != 0;
    return r;
}

TSysResult TTermiosDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    return SysCall("read", ::read(fd_, buffer, count));
}

TSysResult TTermiosDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    return SysCall("write", ::write(fd_, buffer, count));
}

TSysResult TTermiosDevice::WaitWritable(int timeoutMs)
{
    struct pollfd p {
        fd_, POLLOUT, 0
    };
    return SysCall("poll", ::poll(&p, 1, timeoutMs));
}

TSysResult TTermiosDevice::SetBreak(bool on)
{
    // A pseudo-terminal has no line to hold in break, so the call is refused here under the name
    // of the ioctl it stands for.
    if (framing_ == TFraming::Virtual)
        return SysFailure(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", ENOTTY);
    TSysResult r = SysCall(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK));
    if (r.Error == EINVAL)
        r.Error = ENOTTY;
    return r;
}

TSysResult TTermiosDevice::RequestLowLatency()
{
    struct serial_struct serial {};
    TSysResult r = SysCall("ioctl(TIOCGSERIAL)", ::ioctl(fd_, TIOCGSERIAL, &serial));
    if (r.Error == EINVAL)
        r.Error = ENOTTY;
    // With the flag already set there is nothing to write, which spares a TIOCSSERIAL call that
    // could fail for lack of rights.
    if (!r.Ok() || (serial.flags & ASYNC_LOW_LATENCY) != 0)
        return r;
    // The rest of the structure goes back as it was read, so the port's other driver settings
    // stay.
    serial.flags |= ASYNC_LOW_LATENCY;
    r = SysCall("ioctl(TIOCSSERIAL)", ::ioctl(fd_, TIOCSSERIAL, &serial));
    if (r.Error == EINVAL)
        r.Error = ENOTTY;
    return r;
}

TSysResult TTermiosDevice::SetRs485(const TRs485Settings& settings)
{
    struct serial_rs485 rs485 {};
    // When RS-485 is off the structure stays all zero, which switches the mode off and clears the
    // delays with it.
    if (settings.Enabled) {
        rs485.flags = SER_RS485_ENABLED | (settings.RtsOnSend ? SER_RS485_RTS_ON_SEND : 0u)
                      | (settings.RtsAfterSend ? SER_RS485_RTS_AFTER_SEND : 0u)
                      | (settings.RxDuringTx ? SER_RS485_RX_DURING_TX : 0u);
        rs485.delay_rts_before_send = settings.DelayBeforeMs;
        rs485.delay_rts_after_send = settings.DelayAfterMs;
    }
    TSysResult r = SysCall("ioctl(TIOCSRS485)", ::ioctl(fd_, TIOCSRS485, &rs485));
    if (!r.Ok())
        return r;
    // The ioctl writes back the settings the driver took. A driver may succeed and yet clear the
    // enabled flag, and that counts as not supported.
    if (settings.Enabled && (rs485.flags & SER_RS485_ENABLED) == 0)
        return SysFailure("ioctl(TIOCSRS485)", ENOTTY);
    return r;
}

TSysResult TTermiosDevice::ReadCounters(TLineCounters& counters)
{
    struct serial_icounter_struct count {};
    TSysResult r = SysCall("ioctl(TIOCGICOUNT)", ::ioctl(fd_, TIOCGICOUNT, &count));
    if (r.Error == EINVAL)
        r.Error = ENOTTY;
    if (!r.Ok())
        return r;
    // The kernel's counters are signed; as unsigned values their differences stay right across a
    // wrap: from 4294967295 to 1 is 2 changes.
    counters.Cts = static_cast<std::uint32_t>(count.cts);
    counters.Dsr = static_cast<std::uint32_t>(count.dsr);
    counters.Breaks = static_cast<std::uint32_t>(count.brk);
    return r;
}
