#pragma once
// The byte level of a Telnet connection with the Com Port Control option
// (RFC 854, RFC 2217), as pure functions over bytes.
//
// TTelnetDecoder splits what a server sends into data and commands. Data
// comes out in the marked form a terminal gives with PARMRK (see TReadForm):
// the data byte FF (IAC IAC on the wire) as FF FF, and a break the server
// reports (NOTIFY-LINESTATE with the break-detect bit) as FF 00 00 at its
// place in the data. Option negotiations and Com Port subnegotiations come
// out as commands. State carries over between chunks, so a command or an
// IAC IAC split across reads decodes the same.
//
// The encoders build what a client sends: data with IAC doubled, option
// negotiations, and Com Port commands with IAC doubled in their values.
//
// Threads: plain values and pure functions; a decoder has one owner.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Telnet {
inline constexpr std::uint8_t Se = 240;
inline constexpr std::uint8_t Sb = 250;
inline constexpr std::uint8_t Will = 251;
inline constexpr std::uint8_t Wont = 252;
inline constexpr std::uint8_t Do = 253;
inline constexpr std::uint8_t Dont = 254;
inline constexpr std::uint8_t Iac = 255;

inline constexpr std::uint8_t OptBinary = 0;
inline constexpr std::uint8_t OptEcho = 1;
inline constexpr std::uint8_t OptSga = 3;
inline constexpr std::uint8_t OptComPort = 44;
}

// Com Port commands, client to server; the server answers with the command
// plus kServerOffset.
namespace ComPort {
inline constexpr std::uint8_t Signature = 0;
inline constexpr std::uint8_t SetBaudRate = 1;
inline constexpr std::uint8_t SetDataSize = 2;
inline constexpr std::uint8_t SetParity = 3;
inline constexpr std::uint8_t SetStopSize = 4;
inline constexpr std::uint8_t SetControl = 5;
inline constexpr std::uint8_t NotifyLineState = 6;
inline constexpr std::uint8_t NotifyModemState = 7;
inline constexpr std::uint8_t SetLineStateMask = 10;
inline constexpr std::uint8_t SetModemStateMask = 11;
inline constexpr std::uint8_t PurgeData = 12;
inline constexpr std::uint8_t kServerOffset = 100;

// SET-CONTROL values.
inline constexpr std::uint8_t ControlNoFlow = 1;
inline constexpr std::uint8_t ControlBreakOn = 5;
inline constexpr std::uint8_t ControlBreakOff = 6;
inline constexpr std::uint8_t ControlDtrOn = 8;
inline constexpr std::uint8_t ControlDtrOff = 9;
inline constexpr std::uint8_t ControlRtsOn = 11;
inline constexpr std::uint8_t ControlRtsOff = 12;

// NOTIFY-LINESTATE and NOTIFY-MODEMSTATE bits.
inline constexpr std::uint8_t LineBreak = 0x10;
inline constexpr std::uint8_t ModemCts = 0x10;
inline constexpr std::uint8_t ModemDsr = 0x20;
inline constexpr std::uint8_t ModemDeltaCts = 0x01;
inline constexpr std::uint8_t ModemDeltaDsr = 0x02;

// PURGE-DATA value: both directions.
inline constexpr std::uint8_t PurgeBoth = 3;
}

struct TTelnetCommand {
    std::uint8_t Verb = 0; // Telnet::Will, Wont, Do, Dont, or Sb
    std::uint8_t Option = 0;
    std::vector<std::uint8_t> Payload; // Sb: the bytes after the option, IAC undoubled

    friend bool operator==(const TTelnetCommand&, const TTelnetCommand&) = default;
};

class TTelnetDecoder {
public:
    // A chunk's marked data may exceed the chunk by this much, for a command
    // begun in the chunk before.
    static constexpr std::size_t kCarry = 2;

    // Decodes count bytes. out must have room for count + kCarry bytes; the
    // number written is returned. Commands are appended to commands.
    std::size_t Feed(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                     std::vector<TTelnetCommand>& commands);

private:
    enum class TState { Data, Iac, Verb, Sb, SbIac };
    static constexpr std::size_t kMaxPayload = 64;

    std::size_t FinishSubnegotiation(std::uint8_t* out, std::vector<TTelnetCommand>& commands);

    TState state_ = TState::Data;
    std::uint8_t verb_ = 0;
    bool sbOption_ = false; // the option byte of the subnegotiation was read
    TTelnetCommand sb_;
};

// data with every IAC doubled.
std::vector<std::uint8_t> TelnetEscape(const std::uint8_t* data, std::size_t count);
std::vector<std::uint8_t> TelnetNegotiation(std::uint8_t verb, std::uint8_t option);
// IAC SB COM-PORT-OPTION command value... IAC SE.
std::vector<std::uint8_t> ComPortCommand(std::uint8_t command, const std::vector<std::uint8_t>& value);
