#pragma once
// Reading a pcapng capture back, one block at a time, from bytes in memory (a
// mapped file, or a buffer). Nothing here does input or output: the reader
// is a pure function of the bytes it is given, and every length in the file
// is checked against them before it is used.
//
// TPcapngReader knows the container: sections (either byte order), interface
// descriptions (link type, name, description, time-stamp resolution and
// offset), enhanced and obsolete packet blocks (interface, wall-clock stamp,
// flags, data); other blocks are stepped over. TCaptureReader adds the
// serial layer of link type 250 as TPcapngFormat writes it, and gives each
// packet as a channel's event: the interfaces map to channels 1 and 2 (the
// program's own captures name the channel in each interface's description;
// for another file the first interface is channel 1, the second channel 2).
//
// Where the bytes end inside a block (a capture cut short when its writer was
// killed), Next reports Truncated: everything before that block is good; a
// file shorter than a block header whose bytes begin a section header is cut
// short too. Time stamps beyond the 64-bit range saturate at its ends. A
// block that cannot be read (a length that does not fit, a packet of an
// interface never described, a serial header cut short) is Damaged; a file
// that is no pcapng capture, or one of another link type, or with more than
// two interfaces that name no channel, is Foreign. Problem() then says why,
// as a sentence for the user. After any of these, Next reports it again.
//
// Threads: plain C++; one thread at a time per reader. Errors: as above,
// never an exception for bad bytes.
#include "platform/record/RecordEvent.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TPcapngStep {
    Packet,    // Packet() holds it
    Interface, // Interfaces().back() was just described
    Other,     // a block of no interest (a section header, statistics...)
    End,       // the bytes end after a whole block
    Truncated, // the bytes end inside a block
    Damaged,
    Foreign,
};

struct TPcapngInterface {
    std::uint16_t LinkType = 0;
    std::string Name;
    std::string Description;
    // Time-stamp units per second (if_tsresol) and seconds to add (if_tsoffset).
    std::uint64_t UnitsPerSecond = 1000000;
    std::int64_t OffsetSeconds = 0;
};

struct TPcapngPacket {
    std::uint32_t Interface = 0;
    std::int64_t RealtimeUs = 0;
    bool HasFlags = false;
    std::uint32_t Flags = 0;
    std::span<const std::uint8_t> Data;
};

class TPcapngReader {
public:
    TPcapngReader(const std::uint8_t* bytes, std::size_t size);

    TPcapngStep Next();
    // Goes on over more bytes: bytes[0] is the byte at Offset() of the
    // bytes before (their tail, kept by the caller) and more follow it. A
    // Truncated step is forgotten; the sections and interfaces stay.
    void Continue(const std::uint8_t* bytes, std::size_t size);
    const TPcapngPacket& Packet() const { return packet_; }
    // The interfaces of the current section, in the order described.
    const std::vector<TPcapngInterface>& Interfaces() const { return interfaces_; }
    // The shb_userappl text of the current section ("Zandrel" for our own).
    const std::string& Application() const { return application_; }
    // Where the next block starts: the bytes before it are whole blocks.
    std::size_t Offset() const { return at_; }
    std::size_t Size() const { return size_; }
    const std::string& Problem() const { return problem_; }

private:
    TPcapngStep Fail(TPcapngStep step, std::string problem);
    std::uint16_t U16(std::size_t at) const;
    std::uint32_t U32(std::size_t at) const;
    TPcapngStep SectionHeader(std::size_t length);
    TPcapngStep InterfaceDescription(std::size_t body, std::size_t end);
    TPcapngStep PacketBlock(std::uint32_t type, std::size_t body, std::size_t end);

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool swapped_ = false;                     // the section is big-endian
    bool started_ = false;                     // a section header was read
    TPcapngStep failed_ = TPcapngStep::Packet; // Packet: not failed
    std::string problem_;
    std::string application_;
    std::vector<TPcapngInterface> interfaces_;
    TPcapngPacket packet_;
};

// One event read from a capture. Bytes point into the reader's bytes; Name is
// the interface's name for an Opened event ("COM1 /dev/ttyUSB0").
struct TCaptureEvent {
    int Channel = 1;
    TRecordKind Kind = TRecordKind::Received;
    TStamp Stamp;
    TLineStates Lines;
    std::span<const std::uint8_t> Bytes;
    std::string Name;
};

class TCaptureReader {
public:
    TCaptureReader(const std::uint8_t* bytes, std::size_t size);

    // The next event; false at the end or where the file cannot be read
    // further (Step() says which, Problem() why).
    bool Next(TCaptureEvent& event);
    // As TPcapngReader::Continue; an End or Truncated step is forgotten.
    void Continue(const std::uint8_t* bytes, std::size_t size);
    TPcapngStep Step() const { return step_; }
    const std::string& Problem() const { return problem_; }
    std::size_t Offset() const { return reader_.Offset(); }
    std::size_t Size() const { return reader_.Size(); }

private:
    bool Describe(TCaptureEvent& event);
    bool Decode(TCaptureEvent& event);
    bool Fail(TPcapngStep step, std::string problem);

    TPcapngReader reader_;
    std::vector<int> channels_; // per interface of the section
    std::size_t packets_ = 0;
    TPcapngStep step_ = TPcapngStep::Other;
    std::string problem_;
};
