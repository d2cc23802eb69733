#pragma once
// What the channel port module needs of the main window: the place received
// bytes go, and the LEDs that its line events change. The main window
// implements it; the module holds it without owning it.
//
// Threads: called on the UI thread only, from the module's event handlers.
// DeviceLost: the channel's device vanished (adapter pulled, peer closed); the
// implementation is expected to disconnect the channel (ClosePort) and tell
// the user. SendFailed: a write of bytes that waited failed, or a close
// dropped them; the waiting bytes are gone and the user is told once.
#include <cstddef>
#include <cstdint>
#include <exception>

class TLedCheck;

class TChannelSink {
public:
    virtual ~TChannelSink() = default;

    virtual void AppendReceived(int channel, std::uint8_t b) = 0;
    // A block of received bytes, in arrival order: the same result as
    // AppendReceived for each byte in turn.
    virtual void AppendReceived(int channel, const std::uint8_t* bytes, std::size_t count) = 0;
    virtual TLedCheck& BrkLed(int channel) = 0;
    virtual TLedCheck& CtsLed(int channel) = 0;
    virtual TLedCheck& DsrLed(int channel) = 0;
    virtual void DeviceLost(int channel) = 0;
    virtual void SendFailed(int channel, const std::exception& error) = 0;
};
