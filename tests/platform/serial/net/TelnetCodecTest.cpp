/*
 * Checks the Telnet layer under a remote serial port in both directions. Decoding cases run the
 * same input through one decoder in pieces of varying size and expect the same data and commands
 * each time. Encoding cases compare whole byte strings, with FF doubled wherever it is a value and
 * not framing. Negotiation cases replay a server's answers against the opening requests, checking
 * the reply to each step and the status reached at the end.
 */
#include "platform/serial/net/TelnetCodec.h"
#include "platform/serial/net/TelnetOptions.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TDecoded {
    Bytes Data;
    std::vector<TTelnetCommand> Commands;
};

// Feeds input in pieces of at most `piece` bytes.
TDecoded Decode(const Bytes& input, std::size_t piece)
{
    // One decoder lives through all the pieces, since an escape or subnegotiation cut by a piece
    // boundary has to be finished by the next Feed.
    TTelnetDecoder decoder;
    TDecoded got;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        const std::size_t n = std::min(piece, input.size() - at);
        // A piece can give more bytes than it holds. With IAC IAC in pieces of one, the first IAC
        // may still begin a command, so both marked FF bytes come from the second piece.
        Bytes out(n + TTelnetDecoder::kCarry);
        const std::size_t written = decoder.Feed(input.data() + at, n, out.data(), got.Commands);
        EXPECT_LE(written, out.size());
        got.Data.insert(got.Data.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
    }
    return got;
}

constexpr std::uint8_t IAC = Telnet::Iac;
constexpr std::uint8_t SB = Telnet::Sb;
constexpr std::uint8_t SE = Telnet::Se;
constexpr std::uint8_t CPO = Telnet::OptComPort;

}

TEST(TelnetDecoder, GivesMarkedDataAndCommandsHoweverTheInputIsSplit)
{
    struct TCase {
        const char* Name;
        Bytes Input;
        Bytes Data;
        std::vector<TTelnetCommand> Commands;
    };
    // Data keeps the marked form: FF FF is a data FF and FF 00 00 is a break, here bit 0x10 of
    // notification 106. Command values come without framing and with IAC undoubled; the baud
    // answer 0, 1, C2, 0 is 0x1C200, or 115200, high byte first.
    const TCase cases[] = {
        {"plain data", {'a', 0, 0x11, 0x13, 'z'}, {'a', 0, 0x11, 0x13, 'z'}, {}},
        {"IAC IAC is a data FF, marked", {1, IAC, IAC, 2}, {1, 0xFF, 0xFF, 2}, {}},
        {"a run of IACs", {IAC, IAC, IAC, IAC, IAC, IAC}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}},
        {"negotiations",
         {IAC, Telnet::Do, CPO, 'x', IAC, Telnet::Will, Telnet::OptEcho},
         {'x'},
         {{Telnet::Do, CPO, {}}, {Telnet::Will, Telnet::OptEcho, {}}}},
        {"NOP and GA carry nothing", {'a', IAC, 241, 'b', IAC, 249}, {'a', 'b'}, {}},
        {"baud answer",
         {IAC, SB, CPO, 101, 0, 1, 0xC2, 0, IAC, SE, 'k'},
         {'k'},
         {{SB, CPO, {101, 0, 1, 0xC2, 0}}}},
        {"IAC doubled inside a value", {IAC, SB, CPO, 107, IAC, IAC, IAC, SE}, {}, {{SB, CPO, {107, 0xFF}}}},
        {"a break notification is marked in place",
         {'a', IAC, SB, CPO, 106, 0x10, IAC, SE, 'b'},
         {'a', 0xFF, 0, 0, 'b'},
         {{SB, CPO, {106, 0x10}}}},
        {"a line state without break adds no data",
         {IAC, SB, CPO, 106, 0x60, IAC, SE},
         {},
         {{SB, CPO, {106, 0x60}}}},
        {"another option's subnegotiation", {IAC, SB, 24, 1, IAC, SE, 'q'}, {'q'}, {{SB, 24, {1}}}},
    };
    for (const TCase& c : cases) {
        // Pieces of one cut between all neighbouring bytes; the last round feeds the whole input
        // at once.
        for (std::size_t piece = 1; piece <= c.Input.size(); ++piece) {
            const TDecoded got = Decode(c.Input, piece);
            EXPECT_EQ(got.Data, c.Data) << c.Name << ", pieces of " << piece;
            EXPECT_EQ(got.Commands, c.Commands) << c.Name << ", pieces of " << piece;
        }
    }
}

TEST(TelnetDecoder, EveryByteValueComesThroughInOrder)
{
    Bytes all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    // 257 bytes, as only the final FF is doubled.
    const Bytes wire = TelnetEscape(all.data(), all.size());
    Bytes marked = all;
    marked.push_back(0xFF); // FF comes out as FF FF
    // Pieces of 256 part the two closing IACs, while pieces of 255 leave them together in the
    // second piece.
    for (std::size_t piece : {std::size_t{1}, std::size_t{255}, std::size_t{256}, wire.size()})
        EXPECT_EQ(Decode(wire, piece).Data, marked) << piece;
}

TEST(TelnetEncoder, DoublesIacInDataAndInCommandValues)
{
    const Bytes data{1, IAC, 2, IAC};
    EXPECT_EQ(TelnetEscape(data.data(), data.size()), (Bytes{1, IAC, IAC, 2, IAC, IAC}));
    // 9600 is 0x2580, sent as four bytes with the high byte first.
    EXPECT_EQ(ComPortCommand(ComPort::SetBaudRate, {0, 0, 0x25, 0x80}),
              (Bytes{IAC, SB, CPO, 1, 0, 0, 0x25, 0x80, IAC, SE}));
    // The first two IACs after 11 are the value FF; the third belongs to SE and ends the command.
    EXPECT_EQ(ComPortCommand(ComPort::SetModemStateMask, {0xFF}), (Bytes{IAC, SB, CPO, 11, IAC, IAC, IAC, SE}));
    EXPECT_EQ(TelnetNegotiation(Telnet::Will, CPO), (Bytes{IAC, Telnet::Will, CPO}));
}

TEST(TelnetOptions, AsksForItsOptionsAndRefusesTheRest)
{
    using S = TTelnetOptions::TStatus;
    // The com port option is only offered (WILL), while binary (0) and SGA (3) are asked for in
    // both directions.
    const Bytes start{IAC, Telnet::Will, CPO,          IAC, Telnet::Will, 0,          IAC, Telnet::Do,
                      0,   IAC,          Telnet::Will, 3,   IAC,          Telnet::Do, 3};
    struct TStep {
        std::uint8_t Verb;
        std::uint8_t Option;
        Bytes Reply;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        S Status;
        // Compared only when Status is Refused, because 0 is also the number of the binary option.
        std::uint8_t Refused;
    };
    // Agreed takes the com port and binary both ways; SGA may fail. Answers to our own requests
    // draw no reply, nor does turning off what was never on, which keeps the two ends from
    // answering each other endlessly. The server's own WILL for the com port is refused, as only
    // our side offers it.
    const TCase cases[] = {
        {"all agreed (the server's greeting first)",
         {{Telnet::Do, CPO, {}},
          {Telnet::Will, Telnet::OptEcho, {IAC, Telnet::Dont, 1}},
          {Telnet::Dont, Telnet::OptEcho, {}},
          {Telnet::Do, 0, {}},
          {Telnet::Will, 0, {}},
          {Telnet::Do, 3, {}},
          {Telnet::Will, 3, {}},
          {Telnet::Wont, CPO, {}}},
         S::Agreed,
         0},
        {"SGA refused is no failure",
         {{Telnet::Do, CPO, {}},
          {Telnet::Do, 0, {}},
          {Telnet::Will, 0, {}},
          {Telnet::Dont, 3, {}},
          {Telnet::Wont, 3, {}}},
         S::Agreed,
         0},
        {"still waiting for binary from the server",
         {{Telnet::Do, CPO, {}}, {Telnet::Do, 0, {}}, {Telnet::Do, 3, {}}, {Telnet::Will, 3, {}}},
         S::Pending,
         0},
        {"com port refused", {{Telnet::Dont, CPO, {}}}, S::Refused, CPO},
        {"binary refused", {{Telnet::Do, CPO, {}}, {Telnet::Wont, 0, {}}}, S::Refused, 0},
        {"unknown options are refused both ways",
         {{Telnet::Do, 24, {IAC, Telnet::Wont, 24}},
          {Telnet::Will, 5, {IAC, Telnet::Dont, 5}},
          {Telnet::Will, CPO, {IAC, Telnet::Dont, CPO}},
          {Telnet::Dont, 24, {}}},
         S::Pending,
         0},
        {"an agreed option is not answered again",
         {{Telnet::Do, CPO, {}}, {Telnet::Do, CPO, {}}, {Telnet::Will, 0, {}}, {Telnet::Will, 0, {}}},
         S::Pending,
         0},
        {"an option the server turns off later is answered",
         {{Telnet::Do, CPO, {}}, {Telnet::Dont, CPO, {IAC, Telnet::Wont, CPO}}},
         S::Refused,
         CPO},
    };
    for (const TCase& c : cases) {
        // Start comes before the first Receive, so a DO for the com port counts as the answer to
        // an offer already made.
        TTelnetOptions options;
        EXPECT_EQ(options.Start(), start);
        EXPECT_EQ(options.Status(), S::Pending);
        for (const TStep& step : c.Steps) {
            // Empty for each step, so the comparison sees that step's answer alone.
            Bytes reply;
            options.Receive(step.Verb, step.Option, reply);
            EXPECT_EQ(reply, step.Reply) << c.Name << ": " << int(step.Verb) << " " << int(step.Option);
        }
        EXPECT_EQ(options.Status(), c.Status) << c.Name;
        if (c.Status == S::Refused) {
            EXPECT_EQ(options.RefusedOption(), c.Refused) << c.Name;
        }
    }
}
