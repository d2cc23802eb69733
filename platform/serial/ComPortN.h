#pragma once
// TComPortN: the serial port component. It opens a named port for exclusive
// use, applies the line settings (read back and compared), drives DTR and RTS
// only when told, and reports received data, breaks, CTS and DSR changes and
// a vanished device through its handlers. Reads are served from the buffer
// that the port's event thread (TComThread) fills.
//
// Threading contract:
// - Create, use and destroy the component on the UI thread, which runs the
//   Qt event loop. Every operation and every handler runs on that thread.
// - While open, an event thread waits on the device. It hands each batch of
//   events to the UI thread (a queued call on an object of this component)
//   and hands over the next only once the handlers have returned; meanwhile
//   it goes on reading (a bounded amount), so a receive handler's read loop
//   also gets the bytes that arrive while it runs. Within a batch the handlers
//   run in the order OnRxChar, OnBreak, OnCTSChange, OnDSRChange,
//   OnDeviceLost; a handler that closes the port ends the batch.
// - Open calls OnCTSChange and OnDSRChange with the lines' current states;
//   Close calls them with false first, then serves a batch the event thread
//   is waiting to hand over (its data and break only), then joins the thread,
//   and lowers DTR and RTS before it closes the device.
//   Close never waits on a hand-over that nobody serves.
// - The event thread touches no handler, no setting and no UI object.
// - A handler may close or reopen the port, but must not destroy the
//   component.
//
// Errors: failures raise EComPort with the fixed text of the operation and
// the errno. A line setting the open device refuses raises, and the
// component keeps the settings the device had (sent to it once more). A
// device without modem lines (a pseudo-terminal) is no failure: its CTS and
// DSR read off and DTR/RTS changes do nothing. A device that hangs up (pulled
// adapter, closed pseudo-terminal peer) ends the event thread and raises
// OnDeviceLost once, LastLoss telling why; the port stays open until Close,
// and its writes then fail.
#include "platform/serial/ComDevice.h"
#include "platform/serial/thread/ComThread.h"
#include "platform/serial/ComTypes.h"
#include "platform/serial/PortNames.h"
#include "platform/serial/PortOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

struct TComTimeouts {
    int WriteTotalMultiplier = 100;   // ms per byte
    int WriteTotalConstant = 1000;    // ms
};

class TComPortN {
public:
    // The step an open or a setting fails with (EINVAL) when the settings
    // have no form a device takes.
    static constexpr char kLineSettingsStep[] = "line settings";
    // The step an open or a setting fails with (EINVAL) when the device
    // refused the rate (RateReadBack.h); Rate() tells which it kept.
    static constexpr char kRateStep[] = "read-back of the rate";
    // The step an open fails with when the driver refused the RS-485 mode
    // the port's options turn on (the device's errno: ENOTTY, it has none),
    // and (EINVAL) when those options could not be read.
    static constexpr char kRs485Step[] = "RS-485 mode";
    static constexpr char kRs485SettingsStep[] = "RS-485 settings";

    // The rate the last apply of the settings asked for and the one the
    // device runs since (bit/s; both 0 before the first apply).
    struct TRateInForce {
        unsigned Asked = 0;
        unsigned Made = 0;
        friend bool operator==(const TRateInForce&, const TRateInForce&) = default;
    };

    // device: the backend; the system's device router when empty.
    explicit TComPortN(std::unique_ptr<TComDevice> device = {});
    ~TComPortN();

    TComPortN(const TComPortN&) = delete;
    TComPortN& operator=(const TComPortN&) = delete;

    bool Connected() const { return state_ != TState::Closed; }
    void SetConnected(bool connected);
    void Open();
    void Close();

    const std::string& Port() const { return port_; }
    void SetPort(const std::string& port);
    // The user's table of port names, asked at every open.
    void SetPortLookup(TPortLookup lookup);
    // The options of the port name (low latency...), asked at every open;
    // none without a lookup.
    void SetOptionsLookup(TPortOptionsLookup lookup);
    // Why the driver refused low latency at the last open (Ok: it took it,
    // or it was not asked for); the open went on all the same.
    const TSysResult& LowLatencyRefusal() const { return lowLatencyRefusal_; }
    // The device path the last open resolved Port to.
    const std::string& DevicePath() const { return devicePath_; }
    // The system call that made the last open fail, and who holds the device.
    const TSysResult& LastOpenFailure() const { return openFailure_; }
    TDeviceHolder OpenFailureHolder() const { return holder_; }
    // Why the device was lost (set before OnDeviceLost): the failing call,
    // or TComThread::kHangUpStep; cleared by the next Open.
    const TSysResult& LastLoss() const { return lostBy_; }
    // Where other programs reach the open device's far end (see TComDevice).
    std::string FarEnd() const { return Connected() ? device_->FarEnd() : std::string(); }

    TBaudRate BaudRate() const { return settings_.BaudRate; }
    void SetBaudRate(TBaudRate value);
    // The rate of brCustom in bit/s; 0 while none was set.
    unsigned CustomBaudRate() const { return settings_.CustomBaudRate; }
    void SetCustomBaudRate(unsigned bitsPerSecond);
    // Sets a rate in bit/s: the enumeration's value that names it, or
    // brCustom with the rate as the custom rate. One change of the settings.
    void SetBitRate(unsigned bitsPerSecond);
    // The rate the settings ask for; 0 for brCustom without a rate.
    unsigned BitRate() const { return BitsPerSecondOf(settings_); }
    TParityBits ParityBits() const { return settings_.Parity; }
    void SetParityBits(TParityBits value);
    TDataBits DataBits() const { return settings_.DataBits; }
    void SetDataBits(TDataBits value);
    TStopBits StopBits() const { return settings_.StopBits; }
    void SetStopBits(TStopBits value);
    const TLineSettings& LineSettings() const { return settings_; }
    // What the device made of the rate at the last apply, refused or not.
    const TRateInForce& Rate() const { return rate_; }
    // Whether the device runs a rate further than the tolerance from the
    // one asked (RateReadBack.h), after the last apply.
    bool RateOff() const { return rate_.Asked != 0 && !RateWithinTolerance(rate_.Asked, rate_.Made); }

    const TComTimeouts& Timeouts() const { return timeouts_; }
    void SetTimeouts(const TComTimeouts& timeouts) { timeouts_ = timeouts; }

    void SetDTR(bool on);
    void SetRTS(bool on);
    // The output lines as last set (both off while closed).
    bool DTR() const { return dtr_; }
    bool RTS() const { return rts_; }
    // Holds the line in break for durationMs; a timer on this thread ends it,
    // so the caller never waits. false: the device cannot send a break (a
    // pseudo-terminal) or a break is still on. Raises EComPort when the port
    // is closed or the device fails.
    bool SendBreak(int durationMs);
    bool BreakOn() const { return breakOn_; }
    // Whether the event thread watches the device (false once it was lost).
    bool Watching() const;
    // Whether a batch of events waits for the UI thread.
    bool EventsPending() const;
    bool CTS() const { return lines_.Cts; }
    bool DSR() const { return lines_.Dsr; }

    // Writes count bytes; returns how many went out before the write timeout.
    std::size_t Write(const void* buffer, std::size_t count);
    // Writes what the device takes now, without waiting; returns how many
    // bytes went out (0 when it takes none). A failure after some bytes went
    // out is raised by the next call.
    std::size_t WriteNow(const void* buffer, std::size_t count);
    // Copies at most count of the bytes already received; 0 when none.
    // Inline: the receive handler calls it once per byte.
    std::size_t Read(void* buffer, std::size_t count)
    {
        if (state_ == TState::Closed)
            ReadClosed();
        return thread_->Read(static_cast<std::uint8_t*>(buffer), count);
    }

    // As Read, appending to reads the reads of the device the bytes came
    // from, with the time each returned.
    std::size_t ReadWithReads(void* buffer, std::size_t count, std::vector<TReadPart>& reads)
    {
        if (state_ == TState::Closed)
            ReadClosed();
        return thread_->ReadWithReads(static_cast<std::uint8_t*>(buffer), count, reads);
    }
    // When the event a handler runs for was seen: the break, the line change,
    // or the open or close that reports the lines.
    const TStamp& EventStamp() const { return eventStamp_; }

    std::function<void(std::size_t count)> OnRxChar;
    std::function<void()> OnBreak;
    std::function<void(bool on)> OnCTSChange;
    std::function<void(bool on)> OnDSRChange;
    std::function<void()> OnDeviceLost;

private:
    enum class TState { Closed, Open, Closing };

    void SetSetting(TLineSettings next);
    void ApplySettings();
    TSysResult ApplyToDevice();
    TSysResult ApplyRs485(const TPortOptions& options);
    void DriveOutput(TOutputLine line, bool on);
    void EndBreak();
    void Dispatch(const TComEvents& events);
    [[noreturn]] static void ReadClosed();

    std::unique_ptr<TComDevice> device_;
    std::unique_ptr<QObject> context_;
    std::shared_ptr<TComThread> thread_;
    TState state_ = TState::Closed;
    bool opening_ = false;   // inside Open
    unsigned session_ = 0;
    std::string port_ = "COM1";
    std::string devicePath_;
    TPortLookup lookup_;
    TPortOptionsLookup optionsLookup_;
    TSysResult lowLatencyRefusal_;
    TSysResult openFailure_;
    TDeviceHolder holder_;
    TSysResult lostBy_;
    TLineSettings settings_;
    TRateInForce rate_;
    // What the device of ratePath_ made of a rate when it last took it.
    std::string ratePath_;
    TRateInForce rateTaken_;
    TComTimeouts timeouts_;
    bool dtr_ = false;
    bool rts_ = false;
    bool breakOn_ = false;
    TModemInputs lines_;
    TStamp eventStamp_;
};
