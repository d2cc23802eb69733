/*
 * Reads a pcapng capture back into events, in two layers. The lower one walks the blocks one at a
 * time, checks their lengths and handles either byte order. The upper one pulls steps from it
 * until an interface or packet gives an event, and maps interfaces to channels and serial headers
 * to event kinds. Damage and foreign content end the reading for good, while the end of the bytes
 * or a cut block can be resumed with Continue. Packet data and event bytes are views into the
 * caller's buffer, which must outlive their use.
 */
#include "platform/record/PcapngReader.h"

#include "platform/record/PcapngFormat.h"

#include <limits>

namespace {

constexpr std::uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceDescription = 1;
constexpr std::uint32_t kObsoletePacket = 2;
constexpr std::uint32_t kEnhancedPacket = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr std::uint32_t kByteOrderSwapped = 0x4D3C2B1A;
constexpr std::size_t kBlockOverhead = 12; // type, length, trailing length

constexpr std::uint16_t kOptEnd = 0;
constexpr std::uint16_t kOptShbUserAppl = 4;
constexpr std::uint16_t kOptIfName = 2;
constexpr std::uint16_t kOptIfDescription = 3;
constexpr std::uint16_t kOptIfTsresol = 9;
constexpr std::uint16_t kOptIfTsoffset = 14;
constexpr std::uint16_t kOptEpbFlags = 2;

constexpr std::size_t Padded(std::size_t length)
{
    return (length + 3) & ~std::size_t{3};
}

std::string Text(std::span<const std::uint8_t> value)
{
    // Options may end in NUL padding of their own.
    std::size_t length = value.size();
    while (length > 0 && value[length - 1] == 0)
        --length;
    return {reinterpret_cast<const char*>(value.data()), length};
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Units since 1970 at unitsPerSecond, in microseconds; saturates far out.
std::int64_t Microseconds(std::uint64_t units, std::uint64_t unitsPerSecond, std::int64_t offsetSeconds)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::uint64_t kMicro = 1000000;
    std::uint64_t us = 0;
    // Whole ratios stay in integers: at 10^9 units a second, 1500000999 units are divided by 1000
    // to give 1500000, the rest dropped; at 1000 units a second they are multiplied by 1000.
    // unitsPerSecond must not be zero.
    if (unitsPerSecond % kMicro == 0) {
        us = units / (unitsPerSecond / kMicro);
    } else if (kMicro % unitsPerSecond == 0) {
        if (__builtin_mul_overflow(units, kMicro / unitsPerSecond, &us))
            us = kMax;
    } else {
        // Binary resolutions: near enough in long double.
        const long double exact =
            static_cast<long double>(units) * kMicro / static_cast<long double>(unitsPerSecond);
        // At 1024 units a second, 1536 units give 1500000. The limit is tested before the cast,
        // since converting a value too big for the integer type is undefined.
        us = exact >= static_cast<long double>(kMax) ? kMax : static_cast<std::uint64_t>(exact);
    }
    std::int64_t total = us > std::uint64_t(kMax) ? kMax : static_cast<std::int64_t>(us);
    std::int64_t offsetUs = 0;
    // total is not negative here, so the sum can overflow only upwards, and the offset's sign
    // tells which end was passed.
    if (__builtin_mul_overflow(offsetSeconds, std::int64_t{1000000}, &offsetUs)
        || __builtin_add_overflow(total, offsetUs, &total))
        return offsetSeconds < 0 ? -kMax : kMax;
    return total;
}

// Microseconds in nanoseconds; a stamp saturated at either end stays so.
std::int64_t Nanoseconds(std::int64_t us)
{
    std::int64_t ns = 0;
    if (__builtin_mul_overflow(us, std::int64_t{1000}, &ns))
        return us < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return ns;
}

// A file too short for a block header is a capture cut short when its bytes
// begin the section header's type (the same in either byte order).
bool BeginsSection(const std::uint8_t* bytes, std::size_t size)
{
    constexpr std::uint8_t kType[] = {0x0A, 0x0D, 0x0D, 0x0A};
    for (std::size_t i = 0; i < size && i < sizeof kType; ++i)
        if (bytes[i] != kType[i])
            return false;
    return true;
}

} // namespace

TPcapngReader::TPcapngReader(const std::uint8_t* bytes, std::size_t size)
    : bytes_(bytes)
    , size_(bytes ? size : 0)
{
}

// Neither this nor U32 checks its range: the caller has to know that the bytes are there.
std::uint16_t TPcapngReader::U16(std::size_t at) const
{
    const std::uint8_t* p = bytes_ + at;
    return swapped_ ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                    : static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t TPcapngReader::U32(std::size_t at) const
{
    const std::uint8_t* p = bytes_ + at;
    if (swapped_)
        return Be32(p);
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16)
           | (std::uint32_t{p[3]} << 24);
}

// The new bytes must start at the first block not yet taken, which after a cut block is that
// block's own first byte. Byte order, interfaces and application carry over, so the reading goes
// on within the same section; damage and foreign content stay.
void TPcapngReader::Continue(const std::uint8_t* bytes, std::size_t size)
{
    bytes_ = bytes;
    size_ = bytes ? size : 0;
    at_ = 0;
    if (failed_ == TPcapngStep::Truncated) {
        failed_ = TPcapngStep::Packet;
        problem_.clear();
    }
}

TPcapngStep TPcapngReader::Fail(TPcapngStep step, std::string problem)
{
    failed_ = step;
    problem_ = std::move(problem);
    return step;
}

TPcapngStep TPcapngReader::Next()
{
    // Packet in failed_ stands for no failure. A failure is given again on later calls until
    // Continue lifts it, which it does just for Truncated.
    if (failed_ != TPcapngStep::Packet)
        return failed_;
    const std::size_t left = size_ - at_;
    if (left == 0) {
        if (!started_)
            return Fail(TPcapngStep::Foreign, "the file is empty");
        return TPcapngStep::End;
    }
    if (left < kBlockOverhead) {
        // A lone 0A 0D counts as a capture cut short, a lone 50 as foreign.
        if (!started_ && !BeginsSection(bytes_ + at_, left))
            return Fail(TPcapngStep::Foreign, "not a pcapng capture");
        return Fail(TPcapngStep::Truncated, "the last block is cut short");
    }
    const std::uint32_t type = U32(at_);
    if (type == kSectionHeader) {
        // The byte order of the section decides how its lengths read.
        const std::uint32_t magic = U32(at_ + 8);
        // The magic is read in the order in force, so a swapped reading means that the order
        // changes, not that it is big-endian. If the block then proves cut short, the order stays
        // changed and the same magic reads plainly on the next try.
        if (magic == kByteOrderSwapped)
            swapped_ = !swapped_;
        else if (magic != kByteOrderMagic)
            return Fail(started_ ? TPcapngStep::Damaged : TPcapngStep::Foreign,
                        started_ ? "a section header is damaged" : "not a pcapng capture");
    } else if (!started_) {
        return Fail(TPcapngStep::Foreign, "not a pcapng capture");
    }
    const std::size_t length = U32(at_ + 4);
    if (length < kBlockOverhead || length % 4 != 0)
        return Fail(TPcapngStep::Damaged,
                    "a block has an impossible length (at byte " + std::to_string(at_) + ")");
    if (length > left)
        return Fail(TPcapngStep::Truncated, "the last block is cut short");
    if (U32(at_ + length - 4) != length)
        return Fail(TPcapngStep::Damaged, "a block's two lengths differ (at byte " + std::to_string(at_) + ")");
    const std::size_t body = at_ + 8;
    const std::size_t end = at_ + length - 4;
    TPcapngStep step = TPcapngStep::Other;
    if (type == kSectionHeader)
        step = SectionHeader(length);
    else if (type == kInterfaceDescription)
        step = InterfaceDescription(body, end);
    else if (type == kEnhancedPacket || type == kObsoletePacket)
        step = PacketBlock(type, body, end);
    // The handlers report failure through Fail, and at_ then stays on the block.
    if (failed_ != TPcapngStep::Packet)
        return failed_;
    at_ += length;
    return step;
}

TPcapngStep TPcapngReader::SectionHeader(std::size_t length)
{
    // The 12 bytes of overhead and 16 of magic, version and section length; the options start at
    // byte 24.
    if (length < 28)
        return Fail(TPcapngStep::Damaged, "a section header is too short");
    if (U16(at_ + 12) != 1)
        return Fail(started_ ? TPcapngStep::Damaged : TPcapngStep::Foreign, "a pcapng version other than 1");
    started_ = true;
    // Interface ids start again in each section, so its packets must not be matched with the old
    // descriptions.
    interfaces_.clear();
    application_.clear();
    const std::size_t end = at_ + length - 4;
    for (std::size_t at = at_ + 24; at + 4 <= end;) {
        const std::uint16_t code = U16(at);
        const std::size_t size = U16(at + 2);
        if (code == kOptEnd || at + 4 + size > end)
            break;
        if (code == kOptShbUserAppl)
            application_ = Text({bytes_ + at + 4, size});
        at += 4 + Padded(size);
    }
    return TPcapngStep::Other;
}

TPcapngStep TPcapngReader::InterfaceDescription(std::size_t body, std::size_t end)
{
    if (end - body < 8)
        return Fail(TPcapngStep::Damaged, "an interface description is too short");
    TPcapngInterface face;
    face.LinkType = U16(body);
    for (std::size_t at = body + 8; at + 4 <= end;) {
        const std::uint16_t code = U16(at);
        const std::size_t size = U16(at + 2);
        if (code == kOptEnd)
            break;
        if (at + 4 + size > end)
            return Fail(TPcapngStep::Damaged, "an interface option runs past its block");
        const std::span<const std::uint8_t> value(bytes_ + at + 4, size);
        if (code == kOptIfName) {
            face.Name = Text(value);
        } else if (code == kOptIfDescription) {
            face.Description = Text(value);
        } else if (code == kOptIfTsresol && size >= 1) {
            const std::uint8_t resolution = value[0];
            const unsigned exponent = resolution & 0x7F;
            const bool binary = (resolution & 0x80) != 0;
            // 2^63 and 10^19 are the largest such powers that fit in 64 unsigned bits. 0x06 gives
            // 1000000 units a second, 0x89 gives 512.
            if ((binary && exponent > 63) || (!binary && exponent > 19))
                return Fail(TPcapngStep::Damaged, "an interface has an impossible time-stamp resolution");
            std::uint64_t units = 1;
            for (unsigned i = 0; i < exponent; ++i)
                units *= binary ? 2 : 10;
            face.UnitsPerSecond = units;
        } else if (code == kOptIfTsoffset && size >= 8) {
            // A 64-bit value in the section's order: the first word is the high half when
            // big-endian, the low half otherwise.
            const std::uint64_t low = U32(at + 4);
            const std::uint64_t high = U32(at + 8);
            face.OffsetSeconds = static_cast<std::int64_t>(swapped_ ? (low << 32) | high : (high << 32) | low);
        }
        at += 4 + Padded(size);
    }
    interfaces_.push_back(std::move(face));
    return TPcapngStep::Interface;
}

TPcapngStep TPcapngReader::PacketBlock(std::uint32_t type, std::size_t body, std::size_t end)
{
    if (end - body < 20)
        return Fail(TPcapngStep::Damaged, "a packet block is too short");
    TPcapngPacket packet;
    std::size_t stampAt = body + 4;
    if (type == kEnhancedPacket) {
        packet.Interface = U32(body);
    } else {
        // The obsolete block has a 16-bit interface number with another 16-bit field beside it;
        // stamp and lengths lie at the same places in both.
        packet.Interface = U16(body);
    }
    if (packet.Interface >= interfaces_.size())
        return Fail(TPcapngStep::Damaged,
                    "a packet names interface " + std::to_string(packet.Interface) + ", which is not described");
    const std::uint64_t units = (std::uint64_t{U32(stampAt)} << 32) | U32(stampAt + 4);
    const std::size_t captured = U32(body + 12);
    const std::size_t data = body + 20;
    // Compared with the room left, so a huge captured length cannot wrap a sum; the 20-byte check
    // above keeps end - data from going below zero.
    if (captured > end - data)
        return Fail(TPcapngStep::Damaged, "a packet's data runs past its block");
    const TPcapngInterface& face = interfaces_[packet.Interface];
    packet.RealtimeUs = Microseconds(units, face.UnitsPerSecond, face.OffsetSeconds);
    packet.Data = {bytes_ + data, captured};
    for (std::size_t at = data + Padded(captured); at + 4 <= end;) {
        const std::uint16_t code = U16(at);
        const std::size_t size = U16(at + 2);
        if (code == kOptEnd || at + 4 + size > end)
            break;
        if (code == kOptEpbFlags && size >= 4 && type == kEnhancedPacket) {
            packet.HasFlags = true;
            packet.Flags = U32(at + 4);
        }
        at += 4 + Padded(size);
    }
    packet_ = packet;
    return TPcapngStep::Packet;
}

TCaptureReader::TCaptureReader(const std::uint8_t* bytes, std::size_t size)
    : reader_(bytes, size)
{
}

void TCaptureReader::Continue(const std::uint8_t* bytes, std::size_t size)
{
    reader_.Continue(bytes, size);
    // Damaged and Foreign stay, including those this class found itself and reader_ knows nothing
    // of.
    if (step_ == TPcapngStep::End || step_ == TPcapngStep::Truncated) {
        step_ = TPcapngStep::Other;
        problem_.clear();
    }
}

bool TCaptureReader::Fail(TPcapngStep step, std::string problem)
{
    step_ = step;
    problem_ = std::move(problem);
    return false;
}

bool TCaptureReader::Next(TCaptureEvent& event)
{
    for (;;) {
        // Also catches a failure from Decode or Describe below: they return false and the loop
        // comes round to here. A packet that was merely skipped leaves step_ at Packet, and
        // reading goes on.
        if (step_ == TPcapngStep::Damaged || step_ == TPcapngStep::Foreign || step_ == TPcapngStep::Truncated
            || step_ == TPcapngStep::End)
            return false;
        step_ = reader_.Next();
        switch (step_) {
        case TPcapngStep::Packet:
            if (Decode(event))
                return true;
            break;
        case TPcapngStep::Interface:
            if (Describe(event))
                return true;
            break;
        case TPcapngStep::Other:
            // No interfaces at this point means a new section or nothing described yet, so the old
            // channel numbers go with the old ids.
            if (reader_.Interfaces().empty())
                channels_.clear();
            break;
        case TPcapngStep::End:
            return false;
        case TPcapngStep::Truncated:
        case TPcapngStep::Damaged:
        case TPcapngStep::Foreign:
            problem_ = reader_.Problem();
            return false;
        }
    }
}

bool TCaptureReader::Describe(TCaptureEvent& event)
{
    const TPcapngInterface& face = reader_.Interfaces().back();
    if (face.LinkType != Pcapng::kLinkTypeRtacSerial)
        return Fail(TPcapngStep::Foreign, "its link type is " + std::to_string(face.LinkType) + ", not "
                                              + std::to_string(Pcapng::kLinkTypeRtacSerial) + " (serial lines)");
    // The program's own interfaces say whose channel they are.
    int channel = 0;
    for (int n = 1; n <= 2; ++n) {
        const std::string own = "channel " + std::to_string(n);
        // The next character must be a colon or the end, so that "channel 12" is not taken for
        // channel 1.
        if (face.Description.compare(0, own.size(), own) == 0
            && (face.Description.size() == own.size() || face.Description[own.size()] == ':'))
            channel = n;
    }
    if (channel == 0) {
        const std::size_t index = reader_.Interfaces().size() - 1;
        // Interfaces without such a description go by position: the section's first is channel 1,
        // its second channel 2. Those with one may be more than two, as opening a channel under
        // other names adds another.
        if (index >= 2)
            return Fail(TPcapngStep::Foreign, "it has more than two interfaces");
        channel = static_cast<int>(index) + 1;
    }
    // Keeps one entry per interface, so Decode can look up the channel by the packet's interface
    // number.
    channels_.resize(reader_.Interfaces().size() - 1);
    channels_.push_back(channel);
    event = {};
    event.Channel = channel;
    event.Kind = TRecordKind::Opened;
    event.Name = face.Name.empty() ? "channel " + std::to_string(channel) : face.Name;
    return true;
}

bool TCaptureReader::Decode(TCaptureEvent& event)
{
    const TPcapngPacket& packet = reader_.Packet();
    ++packets_;
    if (packet.Data.size() < Pcapng::kSerialHeaderBytes)
        return Fail(TPcapngStep::Damaged,
                    "packet " + std::to_string(packets_) + " is too short for its serial header");
    const std::uint8_t* header = packet.Data.data();
    const std::uint8_t type = header[8];
    const std::uint8_t lines = header[9];
    const bool ownClock = reader_.Application() == "Zandrel";
    const bool txType = type == 0x01 || type == Pcapng::seDataTxEnd;
    const bool rxType = type == 0x02 || type == Pcapng::seDataRxEnd;
    bool outbound = txType;
    // The flags win over the event type when they name a direction; without them a break or line
    // change counts as inbound, as txType is false.
    if (packet.HasFlags && (packet.Flags & 3) != 0)
        outbound = (packet.Flags & 3) == Pcapng::kOutbound;
    event = {};
    event.Channel = channels_[packet.Interface];
    event.Stamp.RealtimeUs = packet.RealtimeUs;
    // The serial header is big-endian in either kind of section, so it is not read through U32. 5
    // seconds and 250000 microseconds give 5250000.
    const std::int64_t monoUs = std::int64_t{Be32(header)} * 1000000 + Be32(header + 4);
    // The header's stamp is taken as monotonic just when the application name matches the one
    // TPcapngFormat writes; otherwise the wall-clock stamp serves for both.
    event.Stamp.MonotonicNs = Nanoseconds(ownClock ? monoUs : packet.RealtimeUs);
    // Relies on the order of TLineStates's members, CTS, DSR, DTR, RTS, which is not the order of
    // the bits.
    event.Lines = {(lines & Pcapng::clCts) != 0, (lines & Pcapng::clDsr) != 0, (lines & Pcapng::clDtr) != 0,
                   (lines & Pcapng::clRts) != 0};
    event.Bytes = packet.Data.subspan(Pcapng::kSerialHeaderBytes);
    if (type == Pcapng::seStatusChange) {
        event.Kind = outbound ? TRecordKind::OutputChange : TRecordKind::LineChange;
        event.Bytes = {};
    } else if (type == Pcapng::seBreak) {
        event.Kind = outbound ? TRecordKind::BreakSent : TRecordKind::BreakReceived;
        event.Bytes = {};
    } else if (txType || rxType || !event.Bytes.empty()) {
        // Other event types that carry bytes go by the packet's direction.
        event.Kind = outbound ? TRecordKind::Sent : TRecordKind::Received;
    } else {
        return false;
    }
    return true;
}
