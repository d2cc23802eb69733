#pragma once
// TSerForm, the channel port module: owner of the two serial port components
// ComPort1 and ComPort2 (one per channel) and the only code that talks to
// them. The window drives a channel's port through the operations below,
// each taking the channel (1 or 2) first; a channel outside 1..2 is ignored.
// The module forwards what the ports report to the TChannelSink (the main
// window): received bytes in blocks (all that is waiting, in arrival order),
// breaks, CTS and DSR changes, and a vanished device.
//
// Threads: UI thread only. The ports' handlers run on it too (see
// TComPortN). SendByte never waits: a byte the port cannot take yet waits in
// the channel's transmit queue behind the earlier ones (TTransmitQueue).
//
// Errors: OpenPort catches the component's failures (returning false,
// keeping the reason as a sentence for the window and writing one line on
// stderr), ClosePort, SetDTR, SetRTS and the receive
// forwarding swallow them; the line setters let EComPort reach the caller,
// and so does SendByte on a closed port. A write that fails while bytes wait
// is told once to the sink (SendFailed); every waiting byte then ends
// quietly. ClosePort drops the bytes still waiting and returns how many: the
// caller's own close is no failure, and the caller says so once it is done.
#include "platform/record/RecordEvent.h"
#include "platform/serial/ComPortN.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TChannelRecorder;
class TTransmitQueue;
class TChannelSink;

// What closing a port dropped, for the user ("COM6: 6 typed bytes were not
// sent"); the close is named no failure.
std::string DroppedBytesSentence(const std::string& portName, std::size_t count);

class TSerForm : public QWidget {
    Q_OBJECT
public:
    // Sets SerForm. The devices are the ports' backends (termios devices
    // when empty); tests pass simulated ones.
    explicit TSerForm(QWidget* parent = nullptr, std::unique_ptr<TComDevice> device1 = {},
                      std::unique_ptr<TComDevice> device2 = {});
    ~TSerForm() override;

    TComPortN ComPort1;
    TComPortN ComPort2;

    // Not owned; may be null (received bytes are then dropped).
    void SetSink(TChannelSink* sink);
    // Not owned; may be null (nothing is recorded).
    void SetRecorder(TChannelRecorder* recorder);
    // Replaces the port-name table read from the INI file at every open.
    void SetPortLookup(TPortLookup lookup);
    // Replaces where the ports' options are read at every open.
    void SetOptionsLookup(TPortOptionsLookup lookup);

    std::string PortName(int channel) const;
    void SetPortName(int channel, const std::string& name);

    bool OpenPort(int channel);
    // Why the channel's last OpenPort failed, as a sentence for the user
    // ("COM3 (/dev/ttyUSB0): no such device"); empty after a success.
    std::string OpenFailure(int channel) const;
    // Why the channel's open port was lost, in the same form ("COM4
    // (rfc2217://lab:7000): the server closed the connection"), also written
    // to stderr when it happens; empty again at the next OpenPort.
    std::string LostReason(int channel) const;
    // Where other programs reach the far end of the channel's open port (a
    // pseudo-terminal the port made); empty where none.
    std::string FarEnd(int channel) const;
    // The sentence about a rate the channel's device did not make as asked
    // at its last apply ("COM3: asked 3500000 Bd, the adapter runs 3000000
    // Bd", RateNotice.h); empty when it made it.
    std::string RateNotice(int channel) const;
    // "COM3: the driver has no low-latency mode" when the channel's last
    // open asked for it and the driver refused (LowLatencyNotice.h); empty
    // otherwise.
    std::string LowLatencyNotice(int channel) const;
    // The device path a port name stands for now (the user's table first).
    std::string DeviceFor(const std::string& portName) const;
    // Closes the channel's port; the typed bytes still waiting are dropped,
    // and their number returned.
    std::size_t ClosePort(int channel);
    void SetBaudRate(int channel, TBaudRate value);
    // Any rate in bit/s; the port maps one beyond its enumeration to brCustom.
    void SetBitRate(int channel, unsigned bitsPerSecond);
    void SetParity(int channel, TParityBits value);
    void SetDataBits(int channel, TDataBits value);
    void SetStopBits(int channel, TStopBits value);
    // The line settings the channel's port holds (after a refused setting,
    // those it kept).
    TLineSettings LineSettings(int channel);
    // After a line setter raised: what was asked and what the port kept, as
    // a sentence for the user ("COM6: the server refused 1.5 stop bits; the
    // port keeps 1").
    std::string RefusedSetting(int channel, const TLineSettings& asked);
    void SetHandshake(int channel, int mode);
    void SetDTR(int channel, bool on);
    void SetRTS(int channel, bool on);
    void SendByte(int channel, std::uint8_t b);
    // The bytes in order, as SendByte for each; raises before any is queued.
    void SendBytes(int channel, const std::uint8_t* bytes, std::size_t count);
    // Bytes of the channel that wait for the port to take them.
    std::size_t SendWaiting(int channel) const;
    // Drops them without a word (a send the user stopped); how many.
    std::size_t DropWaiting(int channel);
    // Sends a break of kBreakMs on the channel's line; returns at once. A
    // closed port, a device that cannot send one (a pseudo-terminal) and a
    // break still on do nothing; failures are swallowed.
    static constexpr int kBreakMs = 250;
    void SendBreak(int channel);

    // Event handlers of the components.
    void ComPort1RxChar(std::size_t count);
    void ComPort2RxChar(std::size_t count);
    void ComPort1Break();
    void ComPort2Break();
    void ComPort1CTSChange(bool on);
    void ComPort2CTSChange(bool on);
    void ComPort1DSRChange(bool on);
    void ComPort2DSRChange(bool on);
    void ComPort1DeviceLost();
    void ComPort2DeviceLost();

private:
    TComPortN* Port(int channel);
    void Bind(TComPortN& port, int channel);
    void DriveLine(int channel, TOutputLine line, bool on);
    void ForwardReceived(int channel);
    void BreakArrived(int channel);
    void LineChanged(int channel, bool cts, bool on);
    void DeviceVanished(int channel);
    // Hands an event of the channel to the recorder, with the port's lines.
    void Record(int channel, TRecordKind kind, const TStamp& stamp, std::vector<std::uint8_t> bytes = {},
                std::vector<TReadPart> reads = {});
    void BindTransmit(int channel);
    TTransmitQueue& Transmit(int channel);
    void SendFailed(int channel, const std::exception& error);
    bool Recording() const;
    // Fills block as the receive forwarding's read does, recording each
    // device read on the way; the number of bytes.
    std::size_t ReadRecording(int channel, std::vector<std::uint8_t>& block);

    TChannelSink* sink_ = nullptr;
    TPortLookup lookup_;
    TChannelRecorder* recorder_ = nullptr;
    bool opening_ = false;   // inside the open of OpenPort
    std::string portName_[2];
    // Declared after the ports, so destroyed before them.
    std::unique_ptr<TTransmitQueue> transmit_[2];
    std::string openFailure_[2];
    std::string lostReason_[2];
    // The block each channel's receive forwarding reads into. A port hands
    // over one batch at a time, so a channel's forwarding never nests.
    std::vector<std::uint8_t> receivedBlock_[2];
};

// The one module instance, set by its constructor.
extern TSerForm* SerForm;
