#pragma once
// A terminal device on termios: a serial port, a USB adapter or the slave of
// a pseudo-terminal pair. Exclusive use rests on three locks, each taken where
// the system offers it: a UUCP lock file in lockFolder named after the device
// the path resolves to (skipped when that folder is not writable), flock (which also refuses a second open from
// this process and works for root) and TIOCEXCL. The system console is refused (EBUSY) by its device numbers: the
// path's before it is opened, the opened device's and the one behind it (TIOCGDEV) before any call that changes
// anything. The console list is a seam: tests supply their own. A
// pseudo-terminal's input is read unmarked (ReadForm Raw); a real line marks
// breaks and bytes with errors (PARMRK).
//
// Threads and errors: as TComDevice.
#include "platform/serial/ComDevice.h"
#include "platform/serial/LineMapping.h"
#include "platform/serial/tty/SystemConsole.h"
#include "platform/serial/tty/UucpLock.h"

#include <functional>

class TTermiosDevice final : public TComDevice {
public:
    using TConsoleList = std::function<TDeviceNumbers()>;

    // Failing steps (DeviceKind.h): EBUSY, the path is the system console;
    // EINVAL, the device kept other line settings than it was given.
    static constexpr char kConsoleStep[] = "system console";
    static constexpr char kReadBackStep[] = "read-back of the line settings";

    explicit TTermiosDevice(
        std::string lockFolder = TUucpLock::DefaultFolder(),
        TConsoleList consoles = [] { return SystemConsoleDevices(); });
    ~TTermiosDevice() override;

    TSysResult Open(const std::string& path) override;
    void Close() override;
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override;
    TSysResult Purge() override;
    TSysResult SetOutput(TOutputLine line, bool on) override;
    TSysResult ReadInputs(TModemInputs& inputs) override;
    int PollHandle() const override { return fd_; }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override;
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override;
    TSysResult WaitWritable(int timeoutMs) override;
    TDeviceHolder Holder() const override { return holder_; }
    // Raw on a pseudo-terminal, which cannot carry a break; Marked otherwise.
    TReadForm ReadForm() const override;
    // TIOCSBRK / TIOCCBRK. ENOTTY on a pseudo-terminal, which carries no
    // break (the kernel would take the request and send nothing).
    TSysResult SetBreak(bool on) override;
    TSysResult ReadCounters(TLineCounters& counters) override;
    // TIOCGSERIAL, then TIOCSSERIAL with ASYNC_LOW_LATENCY added (a flag
    // users may set). ENOTTY on a pseudo-terminal and drivers without it.
    TSysResult RequestLowLatency() override;
    // TIOCSRS485; the driver writes back what it took, and one that drops
    // the mode it was asked to turn on has none (ENOTTY). ENOTTY on a
    // pseudo-terminal and drivers without it.
    TSysResult SetRs485(const TRs485Settings& settings) override;

private:
    TSysResult Fail(TSysResult r);
    void FindHolder(const std::string& path);

    std::string lockFolder_;
    TConsoleList consoles_;
    TUucpLock lock_;
    int fd_ = -1;
    TFraming framing_ = TFraming::Real;
    TDeviceHolder holder_;
};
