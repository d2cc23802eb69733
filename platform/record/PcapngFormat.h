#pragma once
// The capture file: pcapng (one section, little-endian) with one interface
// per channel and one packet per event, of link type LINKTYPE_RTAC_SERIAL
// (250), which Wireshark dissects with the control-line states.
//
// Interfaces: an Opened event describes its channel's interface, named after
// the port and the device ("COM1 /dev/ttyUSB0"); when the channel is opened
// again under other names, a new interface follows. A channel's event before
// any Opened gets an interface named "channel N".
//
// Packets: the packet block's time stamp is the event's wall-clock stamp in
// microseconds; its flags give the direction (inbound: received bytes, a
// received break, a change of an input line; outbound: written bytes, a sent
// break, a change of an output line). The packet data is the 12-byte serial
// header (the monotonic stamp as seconds and microseconds, the event type, the
// control lines, two reserved bytes; big-endian) and then the bytes. Bytes
// beyond kMaxPayload go into further packets with the same stamp.
//
// Threads: one writer thread at a time. Errors: none (pure encoding).
#include "platform/record/RecordFormat.h"

#include <string>

namespace Pcapng {
inline constexpr std::uint16_t kLinkTypeRtacSerial = 250;
inline constexpr std::size_t kSerialHeaderBytes = 12;
inline constexpr std::size_t kMaxPayload = 64 * 1024;

// Serial event types of the serial header.
enum TSerialEvent : std::uint8_t {
    seStatusChange = 0x00,
    seDataTxEnd = 0x03,
    seDataRxEnd = 0x04,
    seBreak = 0x09,
};

// Bits of the control-line byte of the serial header.
enum TControlLine : std::uint8_t {
    clCts = 0x01,
    clDcd = 0x02,
    clDsr = 0x04,
    clRts = 0x08,
    clDtr = 0x10,
};

// Direction bits of the packet block's flags.
inline constexpr std::uint32_t kInbound = 1;
inline constexpr std::uint32_t kOutbound = 2;
}

class TPcapngFormat final : public TRecordFormat {
public:
    void Header(std::vector<std::uint8_t>& out) override;
    void Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out) override;

private:
    struct TInterface {
        bool Described = false;
        std::uint32_t Id = 0;
        std::string Port;
        std::string Device;
    };

    void Describe(int channel, const std::string& name, const std::string& description,
                  std::vector<std::uint8_t>& out);
    void AppendPackets(const TRecordEvent& event, std::uint32_t interfaceId,
                       std::vector<std::uint8_t>& out) const;

    TInterface interfaces_[2];
    std::uint32_t nextId_ = 0;
};
