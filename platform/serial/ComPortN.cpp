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

bool NoModemLines(const TSysResult& r) { return r.Error == ENOTTY; }

}

TComPortN::TComPortN(std::unique_ptr<TComDevice> device)
    : fDevice(device ? std::move(device) : MakeSystemDevice())
    , fContext(std::make_unique<QObject>())
{
}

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

void TComPortN::SetPort(const std::string& port)
{
    if (port == fPort)
        return;
    fPort = port;
}

void TComPortN::SetPortLookup(TPortLookup lookup) { fLookup = std::move(lookup); }

void TComPortN::Open()
{
    if (fState != TState::Closed)
        return;
    // A network port's waits may serve events (OpenWait.h); none of them may
    // start this port's open again.
    if (fOpening)
        throw EComPort(ComPortText::Open, EBUSY);
    fOpening = true;
    const TOpenWaitScope waits;
    struct TOpeningEnd {
        bool& Flag;
        ~TOpeningEnd() { Flag = false; }
    } openingEnd{fOpening};
    fDevicePath = ResolvePortName(fPort, fLookup);
    fOpenFailure = {};
    fHolder = {};
    TSysResult r = fDevice->Open(fDevicePath);
    if (!r.Ok()) {
        fOpenFailure = r;
        fHolder = fDevice->Holder();
        throw EComPort(ComPortText::Open, r.Error);
    }
    fDtr = false;
    fRts = false;
    // The device's own failure names the step (the read-back, a server's
    // answer) for the open's reason.
    const TSysResult applied = ApplyToDevice();
    if (!applied.Ok()) {
        fOpenFailure = applied;
        fDevice->Close();
        throw EComPort(ComPortText::SetCommState, applied.Error);
    }
    fDevice->Purge();
    TModemInputs lines;
    r = fDevice->ReadInputs(lines);
    const bool watch = r.Ok();
    if (!watch)
        lines = {};
    fThread = TComThread::Start(*fDevice, watch, lines, fContext.get(),
                                [this](const TComEvents& events) { Dispatch(events); });
    if (!fThread) {
        fOpenFailure = SysFailure("eventfd", errno);
        fDevice->Close();
        throw EComPort(ComPortText::Open, fOpenFailure.Error);
    }
    fState = TState::Open;
    ++fSession;
    fLines = lines;
    fEventStamp = StampNow();
    if (OnCTSChange)
        OnCTSChange(lines.Cts);
    if (OnDSRChange)
        OnDSRChange(lines.Dsr);
}

void TComPortN::Close()
{
    if (fState != TState::Open)
        return;
    ++fSession;
    fState = TState::Closing;
    EndBreak();
    fLines = {};
    fEventStamp = StampNow();
    if (OnCTSChange)
        OnCTSChange(false);
    if (OnDSRChange)
        OnDSRChange(false);
    // A handler of a batch served by Stop may still read what was received.
    fThread->Stop();
    fThread.reset();
    const TSysResult purged = fDevice->Purge();
    // The far end sees the terminal go: both output lines drop (HUPCL does
    // the same at the last close, should this fail).
    fDtr = fRts = false;
    fDevice->SetOutput(TOutputLine::Dtr, false);
    fDevice->SetOutput(TOutputLine::Rts, false);
    fDevice->Close();
    fState = TState::Closed;
    // A device that hung up has nothing left to discard.
    if (!purged.Ok() && purged.Error != EIO)
        throw EComPort(ComPortText::Purge, purged.Error);
}

void TComPortN::SetSetting(TLineSettings next)
{
    if (next == fSettings)
        return;
    fSettings = next;
    if (fState == TState::Open)
        ApplySettings();
}

void TComPortN::SetBaudRate(TBaudRate value)
{
    TLineSettings next = fSettings;
    next.BaudRate = value;
    SetSetting(next);
}

void TComPortN::SetParityBits(TParityBits value)
{
    TLineSettings next = fSettings;
    next.Parity = value;
    SetSetting(next);
}

void TComPortN::SetDataBits(TDataBits value)
{
    TLineSettings next = fSettings;
    next.DataBits = value;
    SetSetting(next);
}

void TComPortN::SetStopBits(TStopBits value)
{
    TLineSettings next = fSettings;
    next.StopBits = value;
    SetSetting(next);
}

void TComPortN::ApplySettings()
{
    const TSysResult r = ApplyToDevice();
    if (!r.Ok())
        throw EComPort(ComPortText::SetCommState, r.Error);
}

TSysResult TComPortN::ApplyToDevice()
{
    const auto line = MapLineSettings(fSettings);
    if (!line)
        return SysFailure("line settings", EINVAL);
    const TSysResult r = fDevice->Apply(*line);
    if (!r.Ok())
        return r;
    // Some drivers move DTR and RTS when the settings change; the program's
    // state wins. Failing here is reported by the next SetDTR/SetRTS.
    fDevice->SetOutput(TOutputLine::Dtr, fDtr);
    fDevice->SetOutput(TOutputLine::Rts, fRts);
    return {};
}

void TComPortN::DriveOutput(TOutputLine line, bool on)
{
    if (fState != TState::Open)
        throw EComPort(ComPortText::Escape, EBADF);
    (line == TOutputLine::Dtr ? fDtr : fRts) = on;
    const TSysResult r = fDevice->SetOutput(line, on);
    if (!r.Ok() && !NoModemLines(r))
        throw EComPort(ComPortText::Escape, r.Error);
}

void TComPortN::SetDTR(bool on) { DriveOutput(TOutputLine::Dtr, on); }

bool TComPortN::SendBreak(int durationMs)
{
    if (fState != TState::Open)
        throw EComPort(ComPortText::Escape, EBADF);
    if (fBreakOn)
        return false;
    const TSysResult r = fDevice->SetBreak(true);
    if (NoModemLines(r))
        return false;
    if (!r.Ok())
        throw EComPort(ComPortText::Escape, r.Error);
    fBreakOn = true;
    QTimer::singleShot(durationMs, fContext.get(), [this, session = fSession] {
        if (session == fSession)
            EndBreak();
    });
    return true;
}

void TComPortN::EndBreak()
{
    if (!fBreakOn)
        return;
    fBreakOn = false;
    // A device that fails here has hung up; its close follows.
    [[maybe_unused]] const TSysResult r = fDevice->SetBreak(false);
}

void TComPortN::SetRTS(bool on) { DriveOutput(TOutputLine::Rts, on); }

std::size_t TComPortN::Write(const void* buffer, std::size_t count)
{
    if (fState != TState::Open)
        throw EComPort(ComPortText::Write, EBADF);
    using Clock = std::chrono::steady_clock;
    const auto budget = std::chrono::milliseconds(
        static_cast<long long>(fTimeouts.WriteTotalMultiplier) * static_cast<long long>(count)
        + fTimeouts.WriteTotalConstant);
    const auto deadline = Clock::now() + budget;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const TSysResult r = fDevice->Write(bytes + done, count - done);
        if (r.Ok()) {
            done += static_cast<std::size_t>(r.Value);
            continue;
        }
        if (r.Error == EINTR)
            continue;
        if (r.Error != EAGAIN)
            throw EComPort(ComPortText::Write, r.Error);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        fDevice->WaitWritable(static_cast<int>(std::min<long long>(left.count(), kWriteSliceMs)));
    }
    return done;
}

std::size_t TComPortN::WriteNow(const void* buffer, std::size_t count)
{
    if (fState != TState::Open)
        throw EComPort(ComPortText::Write, EBADF);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const TSysResult r = fDevice->Write(bytes + done, count - done);
        if (r.Ok() && r.Value > 0) {
            done += static_cast<std::size_t>(r.Value);
            continue;
        }
        if (r.Error == EINTR)
            continue;
        if (r.Ok() || r.Error == EAGAIN || done > 0)
            break;
        throw EComPort(ComPortText::Write, r.Error);
    }
    return done;
}

void TComPortN::ReadClosed() { throw EComPort(ComPortText::Read, EBADF); }

bool TComPortN::Watching() const { return fThread && !fThread->Ended(); }

bool TComPortN::EventsPending() const { return fThread && fThread->HandOverPending(); }

void TComPortN::Dispatch(const TComEvents& events)
{
    const unsigned session = fSession;
    const auto stillOpen = [&] { return fSession == session; };
    if (events.RxCount > 0 && OnRxChar) {
        OnRxChar(events.RxCount);
        if (!stillOpen())
            return;
    }
    if (events.Break && OnBreak) {
        fEventStamp = events.BreakStamp;
        OnBreak();
        if (!stillOpen())
            return;
    }
    if (events.CtsChanged || events.DsrChanged)
        fEventStamp = events.LinesStamp;
    if (events.CtsChanged) {
        fLines.Cts = events.Cts;
        if (OnCTSChange)
            OnCTSChange(events.Cts);
        if (!stillOpen())
            return;
    }
    if (events.DsrChanged) {
        fLines.Dsr = events.Dsr;
        if (OnDSRChange)
            OnDSRChange(events.Dsr);
        if (!stillOpen())
            return;
    }
    if (events.DeviceLost && OnDeviceLost)
        OnDeviceLost();
}
