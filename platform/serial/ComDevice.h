#pragma once
// The device behind a serial port component: a terminal device on termios
// (TTermiosDevice), a simulated one for tests (tests/support/SimulatedDevice.h), or any
// other kind the device router (TDeviceRouter) picks by the port's path.
//
// Threads: Open, Close, Apply, Purge, SetOutput, Write and WaitWritable are
// called on the thread that owns the component; PollHandle, Read and
// ReadInputs on the port's event thread, while it runs. Close is called only
// after the event thread has ended.
//
// Errors: every operation returns the failing call's errno. Read gives
// EAGAIN when nothing is waiting and a count of 0 with no error when the
// device has hung up. ReadInputs and SetOutput give ENOTTY for a device
// without modem lines (a pseudo-terminal), which is not a fault.
#include "platform/serial/ComTypes.h"
#include "platform/serial/PortOptions.h"
#include "platform/serial/RateReadBack.h"
#include "platform/serial/RawLine.h"
#include "platform/system/SysCall.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// How Read delivers the bytes of the line.
// - Marked: in the form the terminal line discipline gives with PARMRK: a
//   data byte FF as FF FF, a break as FF 00 00, a byte with a framing or
//   parity error c as FF 00 c. The event thread decodes it.
// - Raw: exactly the bytes of the line; the device cannot report breaks in
//   the data (a pseudo-terminal, a raw network stream).
enum class TReadForm { Marked, Raw };

// The driver's counts of input line changes and breaks since the device was
// opened (TIOCGICOUNT); they wrap around.
struct TLineCounters {
    std::uint32_t Cts = 0;
    std::uint32_t Dsr = 0;
    std::uint32_t Breaks = 0;
};

// Who holds a device that could not be opened, where the system tells.
struct TDeviceHolder {
    pid_t Pid = 0;          // 0: unknown
    std::string Name;       // the process's command name, if known
};

class TComDevice {
public:
    virtual ~TComDevice() = default;

    // Opens path for exclusive, non-blocking use.
    virtual TSysResult Open(const std::string& path) = 0;
    virtual void Close() = 0;

    // Applies the settings, reads them back and gives EINVAL when the device
    // did not take them. The rate is not compared: rate tells the one the
    // line ran before and the one it runs now (the port component judges
    // them, RateReadBack.h); a device that carries any rate gives the rate
    // asked for both.
    virtual TSysResult Apply(const TRawLine& line, TRateReadBack& rate) = 0;
    // Discards what is queued in both directions.
    virtual TSysResult Purge() = 0;
    virtual TSysResult SetOutput(TOutputLine line, bool on) = 0;
    virtual TSysResult ReadInputs(TModemInputs& inputs) = 0;

    // A descriptor that polls readable when data is waiting or the device
    // has hung up.
    virtual int PollHandle() const = 0;
    virtual TSysResult Read(std::uint8_t* buffer, std::size_t count) = 0;
    virtual TSysResult Write(const std::uint8_t* buffer, std::size_t count) = 0;
    // Waits at most timeoutMs for room to write; returns the poll result.
    virtual TSysResult WaitWritable(int timeoutMs) = 0;

    // After a failed Open: who holds the device, where known.
    virtual TDeviceHolder Holder() const { return {}; }

    // How Read delivers the bytes of the open device (see TReadForm).
    virtual TReadForm ReadForm() const { return TReadForm::Marked; }
    // Event thread. ENOTTY: the device keeps no counters (poll ReadInputs).
    virtual TSysResult ReadCounters(TLineCounters& counters)
    {
        (void)counters;
        return SysFailure("TIOCGICOUNT", ENOTTY);
    }
    // A path other programs open to reach the far end of this device (the
    // slave of a pseudo-terminal pair the device made); empty where none.
    virtual std::string FarEnd() const { return {}; }
    // Asks the driver to deliver received bytes at once (ASYNC_LOW_LATENCY
    // through TIOCSSERIAL). ENOTTY: the driver has no such setting.
    virtual TSysResult RequestLowLatency() { return SysFailure("ioctl(TIOCGSERIAL)", ENOTTY); }
    // Sets the driver's RS-485 mode (TIOCSRS485). ENOTTY: the driver has no
    // RS-485 mode.
    virtual TSysResult SetRs485(const TRs485Settings& settings)
    {
        (void)settings;
        return SysFailure("ioctl(TIOCSRS485)", ENOTTY);
    }
    // Starts (on) or ends a break on the output line. ENOTTY: the device
    // cannot send a break.
    virtual TSysResult SetBreak(bool on)
    {
        (void)on;
        return SysFailure("TIOCSBRK", ENOTTY);
    }
};
