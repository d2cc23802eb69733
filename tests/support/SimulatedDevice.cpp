/*
 * Plays both sides of a serial line in memory. Received data goes into one end of a socket pair
 * and the port polls and reads the other, while what the port writes skips the socket and is
 * appended to a record. One mutex guards the settings, levels and counts that the test's controls
 * and the port's operations share; a second one covers writes to the wire, and where both are
 * needed it is taken first. A negative wire descriptor means hung up, which most port operations
 * answer with EIO.
 */
#include "tests/support/SimulatedDevice.h"

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

TSimulatedDevice::TSimulatedDevice()
{
    int ends[2];
    // Non-blocking ends let a read of an empty wire return EAGAIN instead of hanging. If the pair
    // cannot be made, both descriptors stay -1 and the device behaves as one already hung up.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0) {
        portEnd_ = ends[0];
        wireEnd_ = ends[1];
    }
}

TSimulatedDevice::~TSimulatedDevice()
{
    if (portEnd_ >= 0)
        ::close(portEnd_);
    if (wireEnd_ >= 0)
        ::close(wireEnd_);
}

void TSimulatedDevice::WriteWire(const std::vector<std::uint8_t>& encoded)
{
    // Waiting for room holds only the wire's lock, so the port's event
    // thread, which makes the room, can go on using the device meanwhile.
    std::lock_guard wire(wireMutex_);
    std::size_t done = 0;
    while (wireEnd_ >= 0 && done < encoded.size()) {
        const ssize_t n = ::write(wireEnd_, encoded.data() + done, encoded.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full socket gives EAGAIN: the loop then waits up to 10 ms for room and tries the rest
        // again. Another error drops what is left without a report.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        struct pollfd room {wireEnd_, POLLOUT, 0};
        ::poll(&room, 1, 10);
    }
}

void TSimulatedDevice::Receive(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> encoded;
    for (std::uint8_t b : bytes) {
        encoded.push_back(b);
        // 0xFF opens an escape sequence in this encoding, so a data byte of that value is doubled:
        // 41 FF 00 goes out as 41 FF FF 00 and cannot be taken for a break.
        if (b == 0xFF)
            encoded.push_back(0xFF);
    }
    WriteWire(encoded);
}

void TSimulatedDevice::ReceiveBreak() { WriteWire({0xFF, 0x00, 0x00}); }

void TSimulatedDevice::SetInputs(TModemInputs inputs)
{
    std::lock_guard lock(mutex_);
    // Only a change of level counts: CTS going from off to on and back adds two, while setting the
    // level it already has adds nothing.
    counters_.Cts += inputs.Cts != inputs_.Cts ? 1 : 0;
    counters_.Dsr += inputs.Dsr != inputs_.Dsr ? 1 : 0;
    inputs_ = inputs;
}

void TSimulatedDevice::SetHasCounters(bool has)
{
    std::lock_guard lock(mutex_);
    hasCounters_ = has;
}

void TSimulatedDevice::CountChanges(const TLineCounters& more)
{
    std::lock_guard lock(mutex_);
    counters_.Cts += more.Cts;
    counters_.Dsr += more.Dsr;
    counters_.Breaks += more.Breaks;
}

TSysResult TSimulatedDevice::ReadCounters(TLineCounters& counters)
{
    std::lock_guard lock(mutex_);
    if (!hasLines_ || !hasCounters_)
        return SysFailure("ioctl(TIOCGICOUNT)", ENOTTY);
    if (wireEnd_ < 0)
        return SysFailure("ioctl(TIOCGICOUNT)", EIO);
    counters = counters_;
    // Refused reads return earlier, so this counts successful ones only, and the caller's counters
    // stay untouched on failure.
    ++counterReads_;
    return {};
}

void TSimulatedDevice::SetHasModemLines(bool has)
{
    std::lock_guard lock(mutex_);
    hasLines_ = has;
}

void TSimulatedDevice::SetAcceptWrites(bool accept)
{
    {
        std::lock_guard lock(mutex_);
        acceptWrites_ = accept;
    }
    writable_.notify_all();
}

void TSimulatedDevice::SetOpenError(int error)
{
    std::lock_guard lock(mutex_);
    openError_ = error;
}

void TSimulatedDevice::SetApplyError(int error)
{
    std::lock_guard lock(mutex_);
    applyError_ = error;
}

void TSimulatedDevice::SetRateMaker(TRateMaker maker)
{
    std::lock_guard lock(mutex_);
    rateMaker_ = std::move(maker);
}

void TSimulatedDevice::SetLowLatencyError(int error)
{
    std::lock_guard lock(mutex_);
    lowLatencyError_ = error;
}

bool TSimulatedDevice::LowLatency() const
{
    std::lock_guard lock(mutex_);
    return lowLatency_;
}

TSysResult TSimulatedDevice::RequestLowLatency()
{
    std::lock_guard lock(mutex_);
    if (lowLatencyError_ != 0)
        return SysFailure("ioctl(TIOCSSERIAL)", lowLatencyError_);
    lowLatency_ = true;
    return {};
}

void TSimulatedDevice::SetRs485Error(int error)
{
    std::lock_guard lock(mutex_);
    rs485Error_ = error;
}

std::optional<TRs485Settings> TSimulatedDevice::Rs485() const
{
    std::lock_guard lock(mutex_);
    return rs485_;
}

TSysResult TSimulatedDevice::SetRs485(const TRs485Settings& settings)
{
    std::lock_guard lock(mutex_);
    if (rs485Error_ != 0)
        return SysFailure("ioctl(TIOCSRS485)", rs485Error_);
    rs485_ = settings;
    return {};
}

std::uint32_t TSimulatedDevice::RunningRate() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void TSimulatedDevice::HangUp()
{
    // Holding the wire's lock keeps the descriptor from being closed, and its number reused, in
    // the middle of a write. Bytes already queued can still be read; after them the port's read
    // returns 0.
    std::lock_guard wire(wireMutex_);
    std::lock_guard lock(mutex_);
    if (wireEnd_ < 0)
        return;
    ::close(wireEnd_);
    wireEnd_ = -1;
}

std::vector<std::uint8_t> TSimulatedDevice::Sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

bool TSimulatedDevice::Output(TOutputLine line) const
{
    std::lock_guard lock(mutex_);
    return line == TOutputLine::Dtr ? dtr_ : rts_;
}

bool TSimulatedDevice::BreakOn() const
{
    std::lock_guard lock(mutex_);
    return breakOn_;
}

int TSimulatedDevice::BreaksSent() const
{
    std::lock_guard lock(mutex_);
    return breaksSent_;
}

std::chrono::steady_clock::duration TSimulatedDevice::LastBreakHeld() const
{
    std::lock_guard lock(mutex_);
    return lastBreakHeld_;
}

TRawLine TSimulatedDevice::Applied() const
{
    std::lock_guard lock(mutex_);
    return applied_;
}

int TSimulatedDevice::ApplyCount() const
{
    std::lock_guard lock(mutex_);
    return applyCount_;
}

std::string TSimulatedDevice::OpenedPath() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

bool TSimulatedDevice::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

int TSimulatedDevice::InputReads() const
{
    std::lock_guard lock(mutex_);
    return inputReads_;
}

int TSimulatedDevice::CounterReads() const
{
    std::lock_guard lock(mutex_);
    return counterReads_;
}

// Counts bytes as encoded on the wire: a received 0xFF counts as two and a break as three.
std::size_t TSimulatedDevice::UnreadBytes() const
{
    int unread = 0;
    if (::ioctl(portEnd_, FIONREAD, &unread) != 0)
        return SIZE_MAX;   // cannot tell: never "all read"
    return static_cast<std::size_t>(unread);
}

TSysResult TSimulatedDevice::Open(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (openError_ != 0)
        return SysFailure("open", openError_);
    // A second open without a close between fails as if another program held the lock.
    if (open_)
        return SysFailure("flock", EBUSY);
    open_ = true;
    path_ = path;
    // Low latency and RS-485 settings last for one open. The running rate, the applied settings
    // and the record of sent bytes carry over to the next.
    lowLatency_ = false;
    rs485_.reset();
    dtr_ = true;  // as the kernel does on every open
    rts_ = true;
    return {};
}

void TSimulatedDevice::Close()
{
    std::lock_guard lock(mutex_);
    open_ = false;
    // As the driver does at the last close with HUPCL.
    if (applied_.CFlag & HUPCL)
        dtr_ = rts_ = false;
}

TSysResult TSimulatedDevice::Apply(const TRawLine& line, TRateReadBack& rate)
{
    std::lock_guard lock(mutex_);
    // Counted before the error check, so that refused attempts show up too.
    ++applyCount_;
    if (applyError_ != 0)
        return SysFailure("ioctl(TCSETS2)", applyError_);
    // The rate maker runs with mutex_ held, so it must not call back into this device: the mutex
    // is not recursive and the call would deadlock.
    const std::uint32_t made = rateMaker_ ? rateMaker_(line.Speed, running_) : line.Speed;
    // Reports the rate before and after. With 9600 running, 115200 asked and no rate maker, this
    // is {9600, 115200}; applied_ keeps the line as asked even when the maker chose another rate.
    rate = {running_, made};
    running_ = made;
    applied_ = line;
    // Like drivers that raise the control lines when the settings change.
    if (hasLines_)
        dtr_ = rts_ = true;
    return {};
}

TSysResult TSimulatedDevice::SetOutput(TOutputLine line, bool on)
{
    std::lock_guard lock(mutex_);
    if (!hasLines_)
        return SysFailure("ioctl(TIOCMBIS)", ENOTTY);
    if (wireEnd_ < 0)
        return SysFailure("ioctl(TIOCMBIS)", EIO);
    (line == TOutputLine::Dtr ? dtr_ : rts_) = on;
    return {};
}

TSysResult TSimulatedDevice::ReadInputs(TModemInputs& inputs)
{
    std::lock_guard lock(mutex_);
    if (!hasLines_)
        return SysFailure("ioctl(TIOCMGET)", ENOTTY);
    if (wireEnd_ < 0)
        return SysFailure("ioctl(TIOCMGET)", EIO);
    inputs = inputs_;
    ++inputReads_;
    return {};
}

int TSimulatedDevice::PollHandle() const { return portEnd_; }

TSysResult TSimulatedDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    // Needs no lock: portEnd_ is set in the constructor and stays the same until the destructor.
    return SysCall("read", ::read(portEnd_, buffer, count));
}

TSysResult TSimulatedDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(mutex_);
    if (wireEnd_ < 0)
        return SysFailure("write", EIO);
    if (!acceptWrites_)
        return SysFailure("write", EAGAIN);
    // A write is taken whole or refused whole, never in part. Refusal is EAGAIN, as from a driver
    // whose queue is full, and records nothing.
    sent_.insert(sent_.end(), buffer, buffer + count);
    return {static_cast<long>(count), 0, "write"};
}

TSysResult TSimulatedDevice::WaitWritable(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // The wait releases mutex_, so SetAcceptWrites can get in and wake it. The condition is tested
    // first, so a ready device returns at once; the result is 1 or 0, as poll gives for one
    // descriptor.
    const bool ready = writable_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [this] { return acceptWrites_ || wireEnd_ < 0; });
    return {ready ? 1 : 0, 0, "poll"};
}

TSysResult TSimulatedDevice::SetBreak(bool on)
{
    std::lock_guard lock(mutex_);
    if (!hasLines_)
        return SysFailure(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", ENOTTY);
    if (wireEnd_ < 0)
        return SysFailure(on ? "ioctl(TIOCSBRK)" : "ioctl(TIOCCBRK)", EIO);
    // Only a real change starts or ends a break. On at 0 ms, on again at 100 ms and off at 250 ms
    // is one break, held for 250 ms.
    if (on && !breakOn_) {
        ++breaksSent_;
        breakStart_ = std::chrono::steady_clock::now();
    } else if (!on && breakOn_) {
        lastBreakHeld_ = std::chrono::steady_clock::now() - breakStart_;
    }
    breakOn_ = on;
    return {};
}
