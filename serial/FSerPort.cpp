/*
 * Runs two serial channels for a window: an operation picks the channel's port and turns its
 * failures into sentences, sink calls or silence. Outgoing bytes pass through a transmit queue per
 * channel and are recorded once the queue reports them sent. Incoming bytes are announced by port
 * events, read in blocks and handed to the recorder, then to the sink. Both of these are borrowed
 * pointers that may be null, so they are tested before use. Per-channel state sits in two-element
 * arrays indexed by channel minus one; the private helpers index without a check and rely on their
 * callers for a valid channel.
 */
#include "serial/FSerPort.h"

#include "kit/Tasten.h"
#include "platform/gui/Colors.h"
#include "platform/serial/EComPort.h"
#include "platform/system/ErrorLine.h"
#include "serial/ChannelRecorder.h"
#include "serial/ChannelSink.h"
#include "serial/OpenFailureMessage.h"
#include "serial/LowLatencyNotice.h"
#include "serial/PortTable.h"
#include "serial/RateNotice.h"
#include "serial/RefusedSetting.h"
#include "serial/TransmitQueue.h"

#include <QCoreApplication>
#include <QPointer>

#include <string>
#include <string_view>

TSerForm* SerForm = nullptr;

// Each port gets its settings, handlers and queue before SerForm is set, so code that reaches the
// module through that pointer finds both channels ready.
TSerForm::TSerForm(QWidget* parent, std::unique_ptr<TComDevice> device1,
                   std::unique_ptr<TComDevice> device2)
    : QWidget(parent)
    , ComPort1(std::move(device1))
    , ComPort2(std::move(device2))
{
    setObjectName("SerForm");
    for (int channel = 1; channel <= 2; ++channel) {
        Bind(*Port(channel), channel);
        BindTransmit(channel);
    }
    // The INI path is worked out here and kept by the lookups. A later change of HOME or of a
    // folder's rights does not move them to another file; only the content is read afresh.
    SetPortLookup(IniPortLookup(ProgramIniPath()));
    SetOptionsLookup(IniPortOptionsLookup(ProgramIniPath()));
    SerForm = this;
}

TSerForm::~TSerForm()
{
    // The ports close as they are destroyed; their handlers must not reach a
    // window that may already be gone.
    for (TComPortN* port : {&ComPort1, &ComPort2}) {
        port->OnRxChar = nullptr;
        port->OnBreak = nullptr;
        port->OnCTSChange = nullptr;
        port->OnDSRChange = nullptr;
        port->OnDeviceLost = nullptr;
    }
    // A module built later has taken the pointer over, and destroying the earlier one must not
    // clear it.
    if (SerForm == this)
        SerForm = nullptr;
}

// The port name set here is only a start value: OpenPort replaces it with the channel's own before
// each open. The line settings hold until one of the line setters changes them.
void TSerForm::Bind(TComPortN& port, int channel)
{
    // Design-time settings of both components.
    port.SetPort("COM1");
    port.SetBaudRate(br9600);
    port.SetParityBits(prNone);
    port.SetDataBits(dbEight);
    port.SetStopBits(sbTwoStopBits);
    if (channel == 1) {
        // The handlers capture the bare this pointer, so none may stay bound once the module is
        // gone; the destructor unbinds all five.
        port.OnRxChar = [this](std::size_t count) { ComPort1RxChar(count); };
        port.OnBreak = [this] { ComPort1Break(); };
        port.OnCTSChange = [this](bool on) { ComPort1CTSChange(on); };
        port.OnDSRChange = [this](bool on) { ComPort1DSRChange(on); };
        port.OnDeviceLost = [this] { ComPort1DeviceLost(); };
        return;
    }
    port.OnRxChar = [this](std::size_t count) { ComPort2RxChar(count); };
    port.OnBreak = [this] { ComPort2Break(); };
    port.OnCTSChange = [this](bool on) { ComPort2CTSChange(on); };
    port.OnDSRChange = [this](bool on) { ComPort2DSRChange(on); };
    port.OnDeviceLost = [this] { ComPort2DeviceLost(); };
}

// Null for any channel but 1 and 2. The public operations turn that into no action or an empty
// result; the event handlers pass constant channels and use the pointer untested.
TComPortN* TSerForm::Port(int channel)
{
    if (channel == 1)
        return &ComPort1;
    if (channel == 2)
        return &ComPort2;
    return nullptr;
}

void TSerForm::SetSink(TChannelSink* sink) { sink_ = sink; }

void TSerForm::SetRecorder(TChannelRecorder* recorder) { recorder_ = recorder; }

bool TSerForm::Recording() const { return recorder_ && recorder_->Recording(); }

// Does nothing unless a recording runs, so callers need no test of their own. The line states are
// the ones the port gives at the time of this call, while stamp may be earlier. The channel must
// be valid, since the port is used without a null test.
void TSerForm::Record(int channel, TRecordKind kind, const TStamp& stamp, std::vector<std::uint8_t> bytes,
                      std::vector<TReadPart> reads)
{
    if (!Recording())
        return;
    TComPortN* port = Port(channel);
    TRecordEvent event;
    event.Channel = channel;
    event.Kind = kind;
    event.Stamp = stamp;
    event.Lines = {port->CTS(), port->DSR(), port->DTR(), port->RTS()};
    event.Bytes = std::move(bytes);
    event.Reads = std::move(reads);
    if (kind == TRecordKind::Opened) {
        // The states the open found follow as a line change.
        event.Lines = {};
        // Only the Opened event carries the port name and the device path; later events are tied
        // to them by the channel number.
        event.Port = PortName(channel);
        event.Device = port->DevicePath();
    }
    recorder_->Record(std::move(event));
}

void TSerForm::SetPortLookup(TPortLookup lookup)
{
    // The module keeps a copy for DeviceFor, so a path shown for a name comes from the same table
    // that the ports use.
    lookup_ = lookup;
    ComPort1.SetPortLookup(lookup);
    ComPort2.SetPortLookup(std::move(lookup));
}

void TSerForm::SetOptionsLookup(TPortOptionsLookup lookup)
{
    ComPort1.SetOptionsLookup(lookup);
    ComPort2.SetOptionsLookup(std::move(lookup));
}

std::string TSerForm::DeviceFor(const std::string& portName) const
{
    return ResolvePortName(portName, lookup_);
}

std::string TSerForm::FarEnd(int channel) const
{
    if (channel == 1)
        return ComPort1.FarEnd();
    if (channel == 2)
        return ComPort2.FarEnd();
    return {};
}

std::string TSerForm::RateNotice(int channel) const
{
    // Port is not const and cannot be called here, so the channel is picked again by hand.
    const TComPortN* port = channel == 1 ? &ComPort1 : channel == 2 ? &ComPort2 : nullptr;
    if (!port)
        return {};
    return RateNoticeSentence(PortName(channel), port->DevicePath(), port->Rate());
}

std::string TSerForm::LowLatencyNotice(int channel) const
{
    const TComPortN* port = channel == 1 ? &ComPort1 : channel == 2 ? &ComPort2 : nullptr;
    if (!port)
        return {};
    // The leading :: selects the free function; without it the name would find this method.
    return ::LowLatencyNotice(PortName(channel), port->LowLatencyRefusal());
}

std::string TSerForm::OpenFailure(int channel) const
{
    if (channel != 1 && channel != 2)
        return {};
    return openFailure_[channel - 1];
}

std::string TSerForm::LostReason(int channel) const
{
    if (channel != 1 && channel != 2)
        return {};
    return lostReason_[channel - 1];
}

std::string TSerForm::PortName(int channel) const
{
    if (channel != 1 && channel != 2)
        return {};
    return portName_[channel - 1];
}

// Messages use the new name at once, but the port itself takes it only at the next OpenPort.
void TSerForm::SetPortName(int channel, const std::string& name)
{
    if (channel != 1 && channel != 2)
        return;
    portName_[channel - 1] = name;
}

// Closes the channel first, so bytes still waiting from an earlier open are dropped and their
// count is not passed on. A caller that wants to tell the user takes the count from its own
// ClosePort before this call.
bool TSerForm::OpenPort(int channel)
{
    TComPortN* port = Port(channel);
    if (!port)
        return false;
    ClosePort(channel);
    port->SetPort(PortName(channel));
    // A reference into the array, so the assignments in the handlers below are what OpenFailure
    // later returns.
    std::string& reason = openFailure_[channel - 1];
    reason.clear();
    lostReason_[channel - 1].clear();
    // The line states the open reports are recorded after the open itself.
    opening_ = true;
    // Clears the flag on the failure returns too. Left set, it would keep LineChanged from
    // recording any further change.
    struct TOpened {
        bool& opening;
        ~TOpened() { opening = false; }
    } opened{opening_};
    try {
        port->Open();
    } catch (const EComPort&) {
        // The sentence is built from the port's stored failure, not from the exception, because it
        // needs the failing step and its errno.
        const TSysResult& failure = port->LastOpenFailure();
        // A refused rate says which rate the device kept.
        const bool rateRefused = failure.Call && std::string_view(failure.Call) == TComPortN::kRateStep;
        // Other steps leave the detail empty, and the sentence then ends after the reason.
        const std::string detail = rateRefused ? RateReport(port->DevicePath(), port->Rate()) : std::string();
        reason = OpenFailureSentence(PortName(channel), port->DevicePath(), failure, port->OpenFailureHolder(),
                                     detail);
        PrintErrorLine(
            OpenFailureMessage(PortName(channel), port->DevicePath(), failure, port->OpenFailureHolder(), detail));
        return false;
    } catch (const std::exception& error) {
        // Not the port's own failure (the event thread could not start, memory
        // ran out): the open failed all the same, and the port is closed.
        reason = PortName(channel) + ": " + error.what();
        PrintErrorLine(PortName(channel) + ": " + error.what());
        ClosePort(channel);
        return false;
    }
    opening_ = false;
    Record(channel, TRecordKind::Opened, port->EventStamp());
    Record(channel, TRecordKind::LineChange, port->EventStamp());
    return port->Connected();
}

// The queue is emptied before the port closes, so that the caller's own close is not told to the
// sink as a failed send. The count is returned even when Close raises.
std::size_t TSerForm::ClosePort(int channel)
{
    TComPortN* port = Port(channel);
    if (!port)
        return 0;
    // Bytes still waiting can no longer go; the caller tells the user.
    const std::size_t dropped = Transmit(channel).Drop();
    try {
        port->Close();
    } catch (const std::exception&) {
        // The port is closed all the same.
    }
    return dropped;
}

void TSerForm::SetBaudRate(int channel, TBaudRate value)
{
    if (TComPortN* port = Port(channel))
        port->SetBaudRate(value);
}

void TSerForm::SetBitRate(int channel, unsigned bitsPerSecond)
{
    if (TComPortN* port = Port(channel))
        port->SetBitRate(bitsPerSecond);
}

void TSerForm::SetParity(int channel, TParityBits value)
{
    if (TComPortN* port = Port(channel))
        port->SetParityBits(value);
}

void TSerForm::SetDataBits(int channel, TDataBits value)
{
    if (TComPortN* port = Port(channel))
        port->SetDataBits(value);
}

void TSerForm::SetStopBits(int channel, TStopBits value)
{
    if (TComPortN* port = Port(channel))
        port->SetStopBits(value);
}

std::string DroppedBytesSentence(const std::string& portName, std::size_t count)
{
    // A count of 1 gives "COM6: 1 typed byte was not sent", 6 gives "COM6: 6 typed bytes were not
    // sent". Zero would yield a sentence too, so callers test the count first, as DeviceVanished
    // does.
    const std::string bytes = count == 1 ? "1 typed byte was" : std::to_string(count) + " typed bytes were";
    return portName + ": " + bytes + " not sent";
}

TLineSettings TSerForm::LineSettings(int channel)
{
    TComPortN* port = Port(channel);
    return port ? port->LineSettings() : TLineSettings{};
}

std::string TSerForm::RefusedSetting(int channel, const TLineSettings& asked)
{
    TComPortN* port = Port(channel);
    if (!port)
        return {};
    // What the port kept is read now, so this must be asked before another setter changes the
    // settings again.
    return RefusedSettingSentence(PortName(channel), port->DevicePath(), asked, port->LineSettings());
}

void TSerForm::SetHandshake(int, int)
{
    // The ports always run without flow control.
}

// On a closed port the request is dropped here and not handed to the port for a later open.
void TSerForm::DriveLine(int channel, TOutputLine line, bool on)
{
    TComPortN* port = Port(channel);
    if (!port || !port->Connected())
        return;
    try {
        if (line == TOutputLine::Dtr)
            port->SetDTR(on);
        else
            port->SetRTS(on);
        // Reached only when the setter did not raise, so the record holds no switch that failed.
        Record(channel, TRecordKind::OutputChange, StampNow());
    } catch (const std::exception&) {
        // Switching a line never reports a failure.
    }
}

void TSerForm::SetDTR(int channel, bool on) { DriveLine(channel, TOutputLine::Dtr, on); }

void TSerForm::SetRTS(int channel, bool on) { DriveLine(channel, TOutputLine::Rts, on); }

void TSerForm::SendByte(int channel, std::uint8_t b)
{
    TComPortN* port = Port(channel);
    if (!port)
        return;
    // Tested before the queue is touched: a byte for a closed port raises at once with EBADF and
    // does not wait in the queue.
    if (!port->Connected())
        throw EComPort(ComPortText::Write, EBADF);
    Transmit(channel).Send(b);
}

void TSerForm::SendBytes(int channel, const std::uint8_t* bytes, std::size_t count)
{
    TComPortN* port = Port(channel);
    // The empty send is sorted out before the connection test, so sending nothing on a closed port
    // does not raise.
    if (!port || count == 0)
        return;
    if (!port->Connected())
        throw EComPort(ComPortText::Write, EBADF);
    Transmit(channel).Send(bytes, count);
}

void TSerForm::BindTransmit(int channel)
{
    auto& queue = transmit_[channel - 1];
    queue = std::make_unique<TTransmitQueue>(*Port(channel));
    // Bytes are recorded when the queue reports them sent, not when SendByte takes them, so the
    // stamps follow the port and not the typing. The range is copied into a vector because the
    // event keeps its bytes beyond this call.
    queue->OnSent = [this, channel](const std::uint8_t* bytes, std::size_t count) {
        Record(channel, TRecordKind::Sent, StampNow(), {bytes, bytes + count});
    };
    queue->OnFailed = [this, channel](const std::exception& error) { SendFailed(channel, error); };
}

// Indexes without a check; the callers have already found a port for the channel.
TTransmitQueue& TSerForm::Transmit(int channel) { return *transmit_[channel - 1]; }

std::size_t TSerForm::SendWaiting(int channel) const
{
    if (channel != 1 && channel != 2)
        return 0;
    return transmit_[channel - 1]->Waiting();
}

std::size_t TSerForm::DropWaiting(int channel)
{
    if (channel != 1 && channel != 2)
        return 0;
    return transmit_[channel - 1]->Drop();
}

// With no sink the failure goes to stderr, so it is still told somewhere.
void TSerForm::SendFailed(int channel, const std::exception& error)
{
    if (sink_) {
        sink_->SendFailed(channel, error);
        return;
    }
    PrintErrorLine("channel " + std::to_string(channel) + ": " + error.what());
}

void TSerForm::SendBreak(int channel)
{
    TComPortN* port = Port(channel);
    if (!port || !port->Connected())
        return;
    try {
        // A false return means that no break was begun, and no event is recorded for it.
        if (port->SendBreak(kBreakMs))
            Record(channel, TRecordKind::BreakSent, StampNow());
    } catch (const std::exception&) {
        // A device that fails here has hung up; its loss is reported apart.
    }
}

void TSerForm::ForwardReceived(int channel)
{
    TComPortN* port = Port(channel);
    std::vector<std::uint8_t>& block = receivedBlock_[channel - 1];
    // The block keeps its full size between events, so after the first one this allocates nothing.
    // The count of each read, not the size of the block, says how many bytes are valid.
    block.resize(TComThread::kBatchBytes);
    // The sink may run code that destroys this window. After its call nothing of the module may be
    // touched, the block included, until this pointer has been tested.
    const QPointer<TSerForm> alive(this);
    try {
        // Each read takes every byte waiting, in one block; the sink gets the
        // block as it would get its bytes one by one, in order. The recorder
        // gets the block first, so a display that raises loses it from no
        // file.
        for (;;) {
            const std::size_t count =
                Recording() ? ReadRecording(channel, block) : port->Read(block.data(), block.size());
            // Zero ends the loop. With two and a half blocks waiting and nothing new arriving, the
            // reads give a full block, a full block, the half and then zero.
            if (count == 0)
                return;
            if (sink_)
                sink_->AppendReceived(channel, block.data(), count);
            if (!alive)
                return;
        }
    } catch (const std::exception&) {
        // What was not read stays queued for the next receive event.
    }
}

std::size_t TSerForm::ReadRecording(int channel, std::vector<std::uint8_t>& block)
{
    // The recorder gets the bytes with the reads of the device they came
    // from, each with the time it returned, in one event.
    std::vector<TReadPart> reads;
    const std::size_t count = Port(channel)->ReadWithReads(block.data(), block.size(), reads);
    if (count > 0) {
        // Copied out before the call, because the arguments may be evaluated in any order and
        // front would fail on a vector already moved from.
        const TStamp first = reads.front().Stamp;
        Record(channel, TRecordKind::Received, first, {block.data(), block.data() + count}, std::move(reads));
    }
    return count;
}

void TSerForm::BreakArrived(int channel)
{
    // Events from the line carry the port's EventStamp; what the module itself sends or switches
    // is stamped with StampNow.
    Record(channel, TRecordKind::BreakReceived, Port(channel)->EventStamp());
    if (sink_)
        sink_->BrkLed(channel).SetLedFlash(true);
}

void TSerForm::LineChanged(int channel, bool cts, bool on)
{
    // During an open the LEDs follow the line but nothing is recorded. OpenPort records one
    // LineChange itself after the Opened event, which a change recorded here would precede.
    if (!opening_)
        Record(channel, TRecordKind::LineChange, Port(channel)->EventStamp());
    if (!sink_)
        return;
    TLedCheck& led = cts ? sink_->CtsLed(channel) : sink_->DsrLed(channel);
    led.SetLedCol(on ? clLime : clRed);
}

// The reason is stored before the sink is called, so a sink that asks LostReason finds it. With a
// sink, closing the port is left to the sink and nothing of the module is used after the call;
// without one the port is closed here.
void TSerForm::DeviceVanished(int channel)
{
    const TComPortN& port = *Port(channel);
    TSysResult loss = port.LastLoss();
    // When the port holds no cause, a hang-up with EIO stands in, so that the message does not end
    // in the system's text for success.
    if (loss.Ok())
        loss = SysFailure(TComThread::kHangUpStep, EIO);
    lostReason_[channel - 1] = OpenFailureSentence(PortName(channel), port.DevicePath(), loss, {});
    PrintErrorLine(DeviceLostMessage(PortName(channel), port.DevicePath(), loss));
    if (sink_) {
        sink_->DeviceLost(channel);
        return;
    }
    if (const std::size_t dropped = ClosePort(channel))
        PrintErrorLine("channel " + std::to_string(channel) + ": "
                       + DroppedBytesSentence(PortName(channel), dropped));
}

// The count is not needed, since ForwardReceived reads until nothing is waiting.
void TSerForm::ComPort1RxChar(std::size_t) { ForwardReceived(1); }
void TSerForm::ComPort2RxChar(std::size_t) { ForwardReceived(2); }
void TSerForm::ComPort1Break() { BreakArrived(1); }
void TSerForm::ComPort2Break() { BreakArrived(2); }
// The second argument names the line: true for CTS, false for DSR.
void TSerForm::ComPort1CTSChange(bool on) { LineChanged(1, true, on); }
void TSerForm::ComPort2CTSChange(bool on) { LineChanged(2, true, on); }
void TSerForm::ComPort1DSRChange(bool on) { LineChanged(1, false, on); }
void TSerForm::ComPort2DSRChange(bool on) { LineChanged(2, false, on); }
void TSerForm::ComPort1DeviceLost() { DeviceVanished(1); }
void TSerForm::ComPort2DeviceLost() { DeviceVanished(2); }
