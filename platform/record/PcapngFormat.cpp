/*
 * Encodes record events as a pcapng stream: Header writes the section block, then Encode writes an
 * interface block when a channel is first seen or is opened under other names, and packet blocks
 * for other events. Blocks are built in place at the end of the caller's buffer: OpenBlock leaves
 * the length open, and CloseBlock fills it in once the content is known. Interface ids count on
 * across both channels, so one object serves one capture, with Header called first and the output
 * kept in order.
 */
#include "platform/record/PcapngFormat.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceDescription = 1;
constexpr std::uint32_t kEnhancedPacket = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;

constexpr std::uint16_t kOptEnd = 0;
constexpr std::uint16_t kOptShbUserAppl = 4;
constexpr std::uint16_t kOptIfName = 2;
constexpr std::uint16_t kOptIfDescription = 3;
constexpr std::uint16_t kOptIfTsresol = 9;
constexpr std::uint16_t kOptEpbFlags = 2;

using Bytes = std::vector<std::uint8_t>;

void Le16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Le32(Bytes& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Be32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Counts from the field's own start, not the buffer's, so it works whatever the buffer held
// before: 5 bytes get 3 zeros, 8 get none.
void Pad(Bytes& out, std::size_t from)
{
    while ((out.size() - from) % 4 != 0)
        out.push_back(0);
}

void Option(Bytes& out, std::uint16_t code, const std::uint8_t* value, std::size_t length)
{
    Le16(out, code);
    // The length leaves out the padding, so a reader has to round it up to find the next option.
    Le16(out, static_cast<std::uint16_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), value, value + length);
    Pad(out, start);
}

void TextOption(Bytes& out, std::uint16_t code, const std::string& text)
{
    // An option's length is 16 bits; names are far shorter.
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFFF0);
    Option(out, code, reinterpret_cast<const std::uint8_t*>(text.data()), length);
}

void EndOfOptions(Bytes& out)
{
    Le16(out, kOptEnd);
    Le16(out, 0);
}

// Opens a block: its type and a length that CloseBlock fills in.
std::size_t OpenBlock(Bytes& out, std::uint32_t type)
{
    const std::size_t start = out.size();
    Le32(out, type);
    Le32(out, 0);
    return start;
}

void CloseBlock(Bytes& out, std::size_t start)
{
    // The 4 added is the trailing length itself. The section header written below has 24 bytes
    // before its options, 12 for the name option, 4 for the end of options and 4 for this: 44 in
    // both places.
    const auto length = static_cast<std::uint32_t>(out.size() - start + 4);
    Le32(out, length);
    for (int i = 0; i < 4; ++i)
        out[start + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
}

bool Outbound(const TRecordEvent& event)
{
    return event.Kind == TRecordKind::Sent || event.Kind == TRecordKind::BreakSent
        || event.Kind == TRecordKind::OutputChange;
}

Pcapng::TSerialEvent SerialEvent(TRecordKind kind)
{
    switch (kind) {
    case TRecordKind::Received:
        return Pcapng::seDataRxEnd;
    case TRecordKind::Sent:
        return Pcapng::seDataTxEnd;
    case TRecordKind::BreakReceived:
    case TRecordKind::BreakSent:
        return Pcapng::seBreak;
    case TRecordKind::LineChange:
    case TRecordKind::OutputChange:
    // Opened does not get here through Encode, which returns before any packet is made.
    case TRecordKind::Opened:
        break;
    }
    return Pcapng::seStatusChange;
}

std::uint8_t ControlLines(const TLineStates& lines)
{
    return static_cast<std::uint8_t>((lines.Cts ? Pcapng::clCts : 0) | (lines.Dsr ? Pcapng::clDsr : 0)
                                     | (lines.Rts ? Pcapng::clRts : 0) | (lines.Dtr ? Pcapng::clDtr : 0));
}

}

void TPcapngFormat::Header(std::vector<std::uint8_t>& out)
{
    const std::size_t start = OpenBlock(out, kSectionHeader);
    Le32(out, kByteOrderMagic);
    Le16(out, 1);   // version 1.0
    Le16(out, 0);
    Le32(out, 0xFFFFFFFF);   // section length not given
    Le32(out, 0xFFFFFFFF);
    TextOption(out, kOptShbUserAppl, "Zandrel");
    EndOfOptions(out);
    CloseBlock(out, start);
}

void TPcapngFormat::Describe(int channel, const std::string& name, const std::string& description,
                             std::vector<std::uint8_t>& out)
{
    TInterface& face = interfaces_[channel - 1];
    face.Described = true;
    // pcapng packets name an interface by its position in the section, so the id must rise by one
    // for each interface block written, and in that order.
    face.Id = nextId_++;
    const std::size_t start = OpenBlock(out, kInterfaceDescription);
    Le16(out, Pcapng::kLinkTypeRtacSerial);
    Le16(out, 0);
    Le32(out, 0);   // no snapshot limit
    TextOption(out, kOptIfName, name);
    TextOption(out, kOptIfDescription, description);
    // The exponent of ten: 10^6 units a second, matching the microsecond stamps in AppendPackets.
    const std::uint8_t microseconds = 6;
    Option(out, kOptIfTsresol, &microseconds, 1);
    EndOfOptions(out);
    CloseBlock(out, start);
}

void TPcapngFormat::Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out)
{
    if (event.Channel != 1 && event.Channel != 2)
        return;
    const std::string channelText = "channel " + std::to_string(event.Channel);
    TInterface& face = interfaces_[event.Channel - 1];
    if (event.Kind == TRecordKind::Opened) {
        // Opening again under the same names writes nothing and keeps the id. The comparison takes
        // the device as given, before an empty one is shown as "not connected".
        if (face.Described && face.Port == event.Port && face.Device == event.Device)
            return;
        face.Port = event.Port;
        face.Device = event.Device;
        const std::string device = event.Device.empty() ? "not connected" : event.Device;
        // TCaptureReader finds the channel by the "channel N" before the colon, so this prefix
        // must stay in step with it.
        Describe(event.Channel, event.Port + " " + device,
                 channelText + ": " + event.Port + " on " + device, out);
        return;
    }
    if (!face.Described)
        Describe(event.Channel, channelText, channelText, out);
    AppendPackets(event, face.Id, out);
}

void TPcapngFormat::AppendPackets(const TRecordEvent& event, std::uint32_t interfaceId,
                                  std::vector<std::uint8_t>& out) const
{
    const std::uint32_t flags = Outbound(event) ? Pcapng::kOutbound : Pcapng::kInbound;
    const std::uint8_t type = SerialEvent(event.Kind);
    const std::uint8_t lines = ControlLines(event.Lines);
    ForEachRead(event, [&](const TStamp& stamp, const std::uint8_t* bytes, std::size_t size) {
        const auto wall = static_cast<std::uint64_t>(stamp.RealtimeUs);
        const std::int64_t monoUs = stamp.MonotonicNs / 1000;
        std::size_t at = 0;
        // Runs at least once, so a call with no bytes still gets a packet holding just the serial
        // header. 150000 bytes make packets of 65536, 65536 and 18928.
        do {
            const std::size_t count = std::min(Pcapng::kMaxPayload, size - at);
            const std::size_t start = OpenBlock(out, kEnhancedPacket);
            Le32(out, interfaceId);
            Le32(out, static_cast<std::uint32_t>(wall >> 32));
            Le32(out, static_cast<std::uint32_t>(wall));
            const auto length = static_cast<std::uint32_t>(Pcapng::kSerialHeaderBytes + count);
            // Captured and original length are equal as nothing is cut. They count the serial
            // header but not the padding: 3 bytes give 15, stored in 16.
            Le32(out, length);
            Le32(out, length);
            const std::size_t data = out.size();
            Be32(out, static_cast<std::uint32_t>(monoUs / 1000000));
            Be32(out, static_cast<std::uint32_t>(monoUs % 1000000));
            out.push_back(type);
            out.push_back(lines);
            out.push_back(0);
            out.push_back(0);
            out.insert(out.end(), bytes + at, bytes + at + count);
            Pad(out, data);
            std::uint8_t flagBytes[4];
            for (int i = 0; i < 4; ++i)
                flagBytes[i] = static_cast<std::uint8_t>(flags >> (8 * i));
            Option(out, kOptEpbFlags, flagBytes, 4);
            EndOfOptions(out);
            CloseBlock(out, start);
            at += count;
        } while (at < size);
    });
}
