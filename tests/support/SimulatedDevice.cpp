#include "tests/support/SimulatedDevice.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/socket.h>
#include <unistd.h>

TSimulatedDevice::TSimulatedDevice()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0) {
        fPortEnd = ends[0];
        fWireEnd = ends[1];
    }
}

TSimulatedDevice::~TSimulatedDevice()
{
    if (fPortEnd >= 0)
        ::close(fPortEnd);
    if (fWireEnd >= 0)
        ::close(fWireEnd);
}

void TSimulatedDevice::WriteWire(const std::vector<std::uint8_t>& encoded)
{
    // Waiting for room holds only the wire's lock, so the port's event
    // thread, which makes the room, can go on using the device meanwhile.
    std::lock_guard wire(fWireMutex);
    std::size_t done = 0;
    while (fWireEnd >= 0 && done < encoded.size()) {
        const ssize_t n = ::write(fWireEnd, encoded.data() + done, encoded.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        struct pollfd room {fWireEnd, POLLOUT, 0};
        ::poll(&room, 1, 10);
    }
}

void TSimulatedDevice::Receive(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> encoded;
    for (std::uint8_t b : bytes) {
        encoded.push_back(b);
        if (b == 0xFF)
            encoded.push_back(0xFF);
    }
    WriteWire(encoded);
}

void TSimulatedDevice::ReceiveBreak() { WriteWire({0xFF, 0x00, 0x00}); }

void TSimulatedDevice::SetInputs(TModemInputs inputs)
{
    std::lock_guard lock(fMutex);
    fCounters.Cts += inputs.Cts != fInputs.Cts ? 1 : 0;
    fCounters.Dsr += inputs.Dsr != fInputs.Dsr ? 1 : 0;
    fInputs = inputs;
}

void TSimulatedDevice::SetHasCounters(bool has)
{
    std::lock_guard lock(fMutex);
    fHasCounters = has;
}

void TSimulatedDevice::CountChanges(const TLineCounters& more)
{
    std::lock_guard lock(fMutex);
    fCounters.Cts += more.Cts;
    fCounters.Dsr += more.Dsr;
    fCounters.Breaks += more.Breaks;
}

TSysResult TSimulatedDevice::ReadCounters(TLineCounters& counters)
{
    std::lock_guard lock(fMutex);
    if (!fHasLines || !fHasCounters)
        return SysFailure("ioctl(TIOCGICOUNT)", ENOTTY);
    if (fWireEnd < 0)
        return SysFailure("ioctl(TIOCGICOUNT)", EIO);
    counters = fCounters;
    return {};
}

void TSimulatedDevice::SetHasModemLines(bool has)
{
    std::lock_guard lock(fMutex);
    fHasLines = has;
}

void TSimulatedDevice::SetAcceptWrites(bool accept)
{
    {
        std::lock_guard lock(fMutex);
        fAcceptWrites = accept;
    }
    fWritable.notify_all();
}

void TSimulatedDevice::SetOpenError(int error)
{
    std::lock_guard lock(fMutex);
    fOpenError = error;
}

void TSimulatedDevice::SetApplyError(int error)
{
    std::lock_guard lock(fMutex);
    fApplyError = error;
}

void TSimulatedDevice::HangUp()
{
    std::lock_guard wire(fWireMutex);
    std::lock_guard lock(fMutex);
    if (fWireEnd < 0)
        return;
    ::close(fWireEnd);
    fWireEnd = -1;
}

std::vector<std::uint8_t> TSimulatedDevice::Sent() const
{
    std::lock_guard lock(fMutex);
    return fSent;
}

bool TSimulatedDevice::Output(TOutputLine line) const
{
    std::lock_guard lock(fMutex);
    return line == TOutputLine::Dtr ? fDtr : fRts;
}

bool TSimulatedDevice::BreakOn() const
{
    std::lock_guard lock(fMutex);
    return fBreakOn;
}

int TSimulatedDevice::BreaksSent() const
{
    std::lock_guard lock(fMutex);
    return fBreaksSent;
}

std::chrono::steady_clock::duration TSimulatedDevice::LastBreakHeld() const
{
    std::lock_guard lock(fMutex);
    return fLastBreakHeld;
}

TRawLine TSimulatedDevice::Applied() const
{
    std::lock_guard lock(fMutex);
    return fApplied;
}

std::string TSimulatedDevice::OpenedPath() const
{
    std::lock_guard lock(fMutex);
    return fPath;
}

bool TSimulatedDevice::IsOpen() const
{
    std::lock_guard lock(fMutex);
    return fOpen;
}

TSysResult TSimulatedDevice::Open(const std::string& path)
{
    std::lock_guard lock(fMutex);
    if (fOpenError != 0)
        return SysFailure("open", fOpenError);
    if (fOpen)
        return SysFailure("flock", EBUSY);
    fOpen = true;
    fPath = path;
    fDtr = true;  // as the kernel does on every open
    fRts = true;
    return {};
}

void TSimulatedDevice::Close()
{
    std::lock_guard lock(fMutex);
    fOpen = false;
    // As the driver does at the last close with HUPCL.
    if (fApplied.CFlag & HUPCL)
        fDtr = fRts = false;
}

TSysResult TSimulatedDevice::Apply(const TRawLine& line)
{
    std::lock_guard lock(fMutex);
    if (fApplyError != 0)
        return SysFailure("ioctl(TCSETS2)", fApplyError);
    fApplied = line;
    // Like drivers that raise the control lines when the settings change.
    if (fHasLines)
        fDtr = fRts = true;
    return {};
}

TSysResult TSimulatedDevice::SetOutput(TOutputLine line, bool on)
{
    std::lock_guard lock(fMutex);
    if (!fHasLines)
        return SysFailure("ioctl(TIOCMBIS)", ENOTTY);
    if (fWireEnd < 0)
        return SysFailure("ioctl(TIOCMBIS)", EIO);
    (line == TOutputLine::Dtr ? fDtr : fRts) = on;
    return {};
}

TSysResult TSimulatedDevice::ReadInputs(TModemInputs& inputs)
{
    std::lock_guard lock(fMutex);
    if (!fHasLines)
        return SysFailure("ioctl(TIOCMGET)", ENOTTY);
    if (fWireEnd < 0)
        return SysFailure("ioctl(TIOCMGET)", EIO);
    inputs = fInputs;
    return {};
}

int TSimulatedDevice::PollHandle() const { return fPortEnd; }

TSysResult TSimulatedDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    return SysCall("read", ::read(fPortEnd, buffer, count));
}

TSysResult TSimulatedDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(fMutex);
    if (fWireEnd < 0)
        return SysFailure("write", EIO);
    if (!fAcceptWrites)
        return SysFailure("write", EAGAIN);
    fSent.insert(fSent.end(), buffer, buffer + count);
    return {static_cast<long>(count), 0, "write"};
}

TSysResult TSimulatedDevice::WaitWritable(int timeoutMs)
{
    std::unique_lock lock(fMutex);
    const bool ready = fWritable.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [this] { return fAcceptWrites || fWireEnd < 0; });
    return {ready ? 1 : 0, 0, "poll"};
}

TSysResult TSimulatedDevice::SetBreak(bool on)
{
    std::lock_guard lock(fMutex);
    if (!fHasLines)
        return SysFailure(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", ENOTTY);
    if (fWireEnd < 0)
        return SysFailure(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", EIO);
    if (on && !fBreakOn) {
        ++fBreaksSent;
        fBreakStart = std::chrono::steady_clock::now();
    } else if (!on && fBreakOn) {
        fLastBreakHeld = std::chrono::steady_clock::now() - fBreakStart;
    }
    fBreakOn = on;
    return {};
}
