/*
 * Runs a serial port as a state machine (Closed, Open, Closing) over a TComDevice, and turns
 * device errors into EComPort exceptions. Open configures the device before it starts the event
 * thread, whose batches arrive in Dispatch and go out through the On... handlers; Close undoes
 * this in the opposite order. Setting changes pass through SetSetting and ApplyToDevice, which
 * also restores the output lines. Handlers may call back into the port, so session_ changes at
 * each successful open and each close, and code that outlives a handler or a timer compares it
 * before going on.
 */
#include "platform/serial/ComPortN.h"

#include "platform/serial/thread/ComThread.h"
#include "platform/serial/DeviceKinds.h"
#include "platform/serial/EComPort.h"
#include "platform/serial/LineMapping.h"
#include "platform/serial/OpenWait.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// A full pseudo-terminal does not wake a POLLOUT wait, so the write wait is
// sliced and the write retried.
constexpr int kWriteSliceMs = 20;

// SendBreak uses this too, for a device that cannot send a break.
bool NoModemLines(const TSysResult& r) { return r.Error == ENOTTY; }

}

TComPortN::TComPortN(std::unique_ptr<TComDevice> device)
    : device_(device ? std::move(device) : MakeSystemDevice())
    , context_(std::make_unique<QObject>())
{
}

// Close can throw when the final purge fails, and an exception leaving a destructor would end the
// program.
TComPortN::~TComPortN()
{
    try {
        Close();
    } catch (const EComPort&) {
        // The port is closed all the same.
    }
}

void TComPortN::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

// An open port stays on its device; the new name is resolved at the next Open.
void TComPortN::SetPort(const std::string& port)
{
    if (port == port_)
        return;
    port_ = port;
}

void TComPortN::SetPortLookup(TPortLookup lookup) { lookup_ = std::move(lookup); }

void TComPortN::SetOptionsLookup(TPortOptionsLookup lookup) { optionsLookup_ = std::move(lookup); }

// A failure leaves state_ at Closed and the device closed, with the failing step kept in
// openFailure_. Calling this while the port is open or closing does nothing.
void TComPortN::Open()
{
    if (state_ != TState::Closed)
        return;
    // A network port's waits may serve events (OpenWait.h); none of them may
    // start this port's open again.
    if (opening_)
        throw EComPort(ComPortText::Open, EBUSY);
    opening_ = true;
    const TOpenWaitScope waits;
    // Clears the flag on every way out, including the throws below; otherwise one failed open
    // would make later ones fail with EBUSY.
    struct TOpeningEnd {
        bool& Flag;
        ~TOpeningEnd() { Flag = false; }
    } openingEnd{opening_};
    devicePath_ = ResolvePortName(port_, lookup_);
    // Cleared before the first step that can fail on the device, so a failed open does not show an
    // earlier session's results.
    rate_ = {};
    lowLatencyRefusal_ = {};
    openFailure_ = {};
    holder_ = {};
    lostBy_ = {};
    TSysResult r = device_->Open(devicePath_);
    if (!r.Ok()) {
        openFailure_ = r;
        holder_ = device_->Holder();
        throw EComPort(ComPortText::Open, r.Error);
    }
    // Set before ApplyToDevice, which drives both outputs from these fields: the port starts with
    // DTR and RTS off.
    dtr_ = false;
    rts_ = false;
    const TPortOptions options = optionsLookup_ ? optionsLookup_(port_) : TPortOptions{};
    // The direction is set before anything can be sent.
    if (const TSysResult rs485 = ApplyRs485(options); !rs485.Ok()) {
        openFailure_ = rs485;
        device_->Close();
        throw EComPort(ComPortText::SetCommState, rs485.Error);
    }
    // The device's own failure names the step (the read-back, a server's
    // answer) for the open's reason.
    const TSysResult applied = ApplyToDevice();
    if (!applied.Ok()) {
        openFailure_ = applied;
        device_->Close();
        throw EComPort(ComPortText::SetCommState, applied.Error);
    }
    if (options.LowLatency) {
        // Stamps are only less tight without it: the open goes on.
        lowLatencyRefusal_ = device_->RequestLowLatency();
    }
    // Drops what was queued before the settings took hold. It comes before the thread starts, so
    // those bytes are not reported as received.
    device_->Purge();
    TModemInputs lines;
    r = device_->ReadInputs(lines);
    // A device without modem lines fails the read. The open goes on, with both inputs taken as
    // off.
    const bool watch = r.Ok();
    if (!watch)
        lines = {};
    thread_ = TComThread::Start(*device_, watch, lines, context_.get(),
                                [this](const TComEvents& events) { Dispatch(events); });
    if (!thread_) {
        // errno is saved before the device is closed, since that call may change it.
        openFailure_ = SysFailure("eventfd", errno);
        device_->Close();
        throw EComPort(ComPortText::Open, openFailure_.Error);
    }
    // State, session and line values are in place before the handlers run, so a handler can
    // already write to the port or close it.
    state_ = TState::Open;
    ++session_;
    lines_ = lines;
    eventStamp_ = StampNow();
    if (OnCTSChange)
        OnCTSChange(lines.Cts);
    if (OnDSRChange)
        OnDSRChange(lines.Dsr);
}

// Does nothing unless the port is open, so a handler that calls Close again during the closing
// returns at once.
void TComPortN::Close()
{
    if (state_ != TState::Open)
        return;
    // Makes a Dispatch already under way stop after its current handler, and makes a pending break
    // timer stale. A batch served later by Stop takes the new number and so still reaches its
    // handlers.
    ++session_;
    // From here Write, SetDTR, SetRTS and SendBreak throw EBADF, and Open returns without effect.
    state_ = TState::Closing;
    EndBreak();
    lines_ = {};
    eventStamp_ = StampNow();
    if (OnCTSChange)
        OnCTSChange(false);
    if (OnDSRChange)
        OnDSRChange(false);
    // A handler of a batch served by Stop may still read what was received.
    thread_->Stop();
    thread_.reset();
    // The result is kept and judged at the end, so a failed purge does not leave the device open.
    const TSysResult purged = device_->Purge();
    // The far end sees the terminal go: both output lines drop (HUPCL does
    // the same at the last close, should this fail).
    dtr_ = rts_ = false;
    device_->SetOutput(TOutputLine::Dtr, false);
    device_->SetOutput(TOutputLine::Rts, false);
    device_->Close();
    state_ = TState::Closed;
    // A device that hung up has nothing left to discard.
    if (!purged.Ok() && purged.Error != EIO)
        throw EComPort(ComPortText::Purge, purged.Error);
}

// On a closed port the settings are just stored; whether they can be mapped and applied is found
// out by Open.
void TComPortN::SetSetting(TLineSettings next)
{
    if (next == settings_)
        return;
    const TLineSettings kept = settings_;
    settings_ = next;
    if (state_ != TState::Open)
        return;
    const TSysResult r = ApplyToDevice();
    if (r.Ok())
        return;
    // The device keeps what it had, and so does the component; the old
    // settings go to the device again in case the refusal left part of the
    // new ones applied (a pseudo-terminal drops parity with 5 data bits).
    settings_ = kept;
    // The result is dropped because the caller needs the first refusal, thrown next.
    static_cast<void>(ApplyToDevice());
    throw EComPort(ComPortText::SetCommState, r.Error);
}

void TComPortN::SetBaudRate(TBaudRate value)
{
    TLineSettings next = settings_;
    next.BaudRate = value;
    SetSetting(next);
}

// Leaves BaudRate as it is, so this call alone does not select brCustom.
void TComPortN::SetCustomBaudRate(unsigned bitsPerSecond)
{
    TLineSettings next = settings_;
    next.CustomBaudRate = bitsPerSecond;
    SetSetting(next);
}

// Changes both fields through one SetSetting, so an open device is configured once. With a named
// rate the stored custom rate stays as it was.
void TComPortN::SetBitRate(unsigned bitsPerSecond)
{
    TLineSettings next = settings_;
    next.BaudRate = BaudRateNaming(bitsPerSecond);
    if (next.BaudRate == brCustom)
        next.CustomBaudRate = bitsPerSecond;
    SetSetting(next);
}

void TComPortN::SetParityBits(TParityBits value)
{
    TLineSettings next = settings_;
    next.Parity = value;
    SetSetting(next);
}

void TComPortN::SetDataBits(TDataBits value)
{
    TLineSettings next = settings_;
    next.DataBits = value;
    SetSetting(next);
}

void TComPortN::SetStopBits(TStopBits value)
{
    TLineSettings next = settings_;
    next.StopBits = value;
    SetSetting(next);
}

// Sends the settings even when they have not changed, which SetSetting would skip. A refusal
// throws and leaves settings_ alone.
void TComPortN::ApplySettings()
{
    const TSysResult r = ApplyToDevice();
    if (!r.Ok())
        throw EComPort(ComPortText::SetCommState, r.Error);
}

// Returns failures and does not throw, because its callers react differently: Open closes the
// device, SetSetting rolls back.
TSysResult TComPortN::ApplyToDevice()
{
    const auto line = MapLineSettings(settings_);
    if (!line)
        return SysFailure(kLineSettingsStep, EINVAL);
    // The rate remembered for one device says nothing about another, so a new path forgets it.
    if (ratePath_ != devicePath_) {
        ratePath_ = devicePath_;
        rateTaken_ = {};
    }
    TRateReadBack made;
    const TSysResult r = device_->Apply(*line, made);
    if (!r.Ok())
        return r;
    // Stored before the verdict, so rate_ shows what the line made even of a refused rate;
    // rateTaken_ changes only on acceptance.
    rate_ = {line->Speed, made.Made};
    // If 115200 was asked before and gave 115108, asking for 115200 again passes 115108 to the
    // verdict, while asking for 9600 passes 0.
    const unsigned madeLastTime = rateTaken_.Asked == line->Speed ? rateTaken_.Made : 0;
    if (JudgeRate(line->Speed, made, madeLastTime) == TRateOutcome::Refused)
        return SysFailure(kRateStep, EINVAL);
    rateTaken_ = rate_;
    // Some drivers move DTR and RTS when the settings change; the program's
    // state wins. Failing here is reported by the next SetDTR/SetRTS.
    device_->SetOutput(TOutputLine::Dtr, dtr_);
    device_->SetOutput(TOutputLine::Rts, rts_);
    return {};
}

// Without RS-485 settings the driver's mode is left untouched. A refusal counts as a failure only
// when the mode was to be switched on.
TSysResult TComPortN::ApplyRs485(const TPortOptions& options)
{
    if (options.Rs485Unreadable)
        return SysFailure(kRs485SettingsStep, EINVAL);
    if (!options.Rs485)
        return {};
    const TSysResult r = device_->SetRs485(*options.Rs485);
    // A driver without the mode has it off already.
    if (r.Ok() || !options.Rs485->Enabled)
        return {};
    return SysFailure(kRs485Step, r.Error);
}

void TComPortN::DriveOutput(TOutputLine line, bool on)
{
    if (state_ != TState::Open)
        throw EComPort(ComPortText::Escape, EBADF);
    (line == TOutputLine::Dtr ? dtr_ : rts_) = on;
    // The wanted state is recorded first, so even after a failure the next ApplyToDevice tries to
    // set it again.
    const TSysResult r = device_->SetOutput(line, on);
    if (!r.Ok() && !NoModemLines(r))
        throw EComPort(ComPortText::Escape, r.Error);
}

void TComPortN::SetDTR(bool on) { DriveOutput(TOutputLine::Dtr, on); }

// Returns once the break has begun; a timer ends it. False means that a break is already running
// or the device cannot send one.
bool TComPortN::SendBreak(int durationMs)
{
    if (state_ != TState::Open)
        throw EComPort(ComPortText::Escape, EBADF);
    if (breakOn_)
        return false;
    const TSysResult r = device_->SetBreak(true);
    if (NoModemLines(r))
        return false;
    if (!r.Ok())
        throw EComPort(ComPortText::Escape, r.Error);
    breakOn_ = true;
    // If the port is closed and reopened meanwhile, session_ goes from 1 to 3 and the old timer
    // leaves a newer break alone. With context_ as its receiver, Qt drops the timer when the
    // component is destroyed.
    QTimer::singleShot(durationMs, context_.get(), [this, session = session_] {
        if (session == session_)
            EndBreak();
    });
    return true;
}

// Reached from the timer and from Close; the flag makes the second call do nothing.
void TComPortN::EndBreak()
{
    if (!breakOn_)
        return;
    breakOn_ = false;
    // A device that fails here has hung up; its close follows.
    [[maybe_unused]] const TSysResult r = device_->SetBreak(false);
}

void TComPortN::SetRTS(bool on) { DriveOutput(TOutputLine::Rts, on); }

// Waits for room until the time budget runs out, then returns the count written, which may be
// short. Other errors throw, even after some bytes have gone.
std::size_t TComPortN::Write(const void* buffer, std::size_t count)
{
    if (state_ != TState::Open)
        throw EComPort(ComPortText::Write, EBADF);
    using Clock = std::chrono::steady_clock;
    // A multiplier of 2 and a constant of 50 give 100 bytes 250 ms. Widening first keeps the
    // product from overflowing a narrower type.
    const auto budget = std::chrono::milliseconds(
        static_cast<long long>(timeouts_.WriteTotalMultiplier) * static_cast<long long>(count)
        + timeouts_.WriteTotalConstant);
    const auto deadline = Clock::now() + budget;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const TSysResult r = device_->Write(bytes + done, count - done);
        if (r.Ok()) {
            done += static_cast<std::size_t>(r.Value);
            continue;
        }
        if (r.Error == EINTR)
            continue;
        if (r.Error != EAGAIN)
            throw EComPort(ComPortText::Write, r.Error);
        // Checked only when the device is full, so a zero budget still writes what fits. Less than
        // a whole millisecond counts as nothing left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        // With 250 ms left this waits at most 20, with 7 left at most 7.
        device_->WaitWritable(static_cast<int>(std::min<long long>(left.count(), kWriteSliceMs)));
    }
    return done;
}

// Does not wait for room: a full device ends the loop.
std::size_t TComPortN::WriteNow(const void* buffer, std::size_t count)
{
    if (state_ != TState::Open)
        throw EComPort(ComPortText::Write, EBADF);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const TSysResult r = device_->Write(bytes + done, count - done);
        if (r.Ok() && r.Value > 0) {
            done += static_cast<std::size_t>(r.Value);
            continue;
        }
        if (r.Error == EINTR)
            continue;
        // An error after some progress is not thrown: if 10 of 30 bytes went out, the result is
        // 10, and a lasting error shows at the next call.
        if (r.Ok() || r.Error == EAGAIN || done > 0)
            break;
        throw EComPort(ComPortText::Write, r.Error);
    }
    return done;
}

void TComPortN::ReadClosed() { throw EComPort(ComPortText::Read, EBADF); }

// The thread can end while thread_ is still set, so both are tested.
bool TComPortN::Watching() const { return thread_ && !thread_->Ended(); }

bool TComPortN::EventsPending() const { return thread_ && thread_->HandOverPending(); }

// Reports one batch in a fixed order: received data, break, CTS, DSR, then loss of the device, so
// data that came before the loss is offered first.
void TComPortN::Dispatch(const TComEvents& events)
{
    const unsigned session = session_;
    // A handler may close the port and open it again. state_ would then read Open as before, but
    // the session number differs and the rest of the old batch is dropped.
    const auto stillOpen = [&] { return session_ == session; };
    if (events.RxCount > 0 && OnRxChar) {
        OnRxChar(events.RxCount);
        if (!stillOpen())
            return;
    }
    if (events.Break && OnBreak) {
        eventStamp_ = events.BreakStamp;
        OnBreak();
        if (!stillOpen())
            return;
    }
    // One stamp serves both lines, and it is set before their handlers so that they can read it.
    if (events.CtsChanged || events.DsrChanged)
        eventStamp_ = events.LinesStamp;
    if (events.CtsChanged) {
        // Updated even without a handler, so the stored line state stays current.
        lines_.Cts = events.Cts;
        if (OnCTSChange)
            OnCTSChange(events.Cts);
        if (!stillOpen())
            return;
    }
    if (events.DsrChanged) {
        lines_.Dsr = events.Dsr;
        if (OnDSRChange)
            OnDSRChange(events.Dsr);
        if (!stillOpen())
            return;
    }
    // The reason is stored before the handler runs. The port is not closed here; that is left to
    // the handler or the owner.
    if (events.DeviceLost)
        lostBy_ = events.LostBy;
    if (events.DeviceLost && OnDeviceLost)
        OnDeviceLost();
}
