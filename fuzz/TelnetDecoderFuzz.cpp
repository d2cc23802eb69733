// Fuzz target for the telnet codec with the option negotiation: any bytes as
// what a server sends. Besides crashes it traps on broken promises: the
// input cut anywhere (the first byte picks where) decodes to the same data
// and commands as the whole; the data never passes the room Feed asks for;
// the client answers each request with one negotiation at most, so a server
// cannot make it loop or grow its answers faster than it asks.
#include "platform/serial/net/TelnetCodec.h"
#include "platform/serial/net/TelnetOptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct TDecoded {
    std::vector<std::uint8_t> Data;
    std::vector<TTelnetCommand> Commands;
    std::vector<std::uint8_t> Replies;
};

// Decodes the pieces in order through one decoder and one negotiation.
TDecoded Decode(const std::vector<std::pair<const std::uint8_t*, std::size_t>>& pieces)
{
    TDecoded decoded;
    TTelnetDecoder decoder;
    TTelnetOptions options;
    decoded.Replies = options.Start();
    const std::size_t startSize = decoded.Replies.size();
    for (const auto& [bytes, count] : pieces) {
        std::vector<std::uint8_t> out(count + TTelnetDecoder::kCarry + 1, 0xA5);
        std::vector<TTelnetCommand> commands;
        const std::size_t written = decoder.Feed(bytes, count, out.data(), commands);
        Require(written <= count + TTelnetDecoder::kCarry);
        Require(out.back() == 0xA5); // nothing beyond the room asked for
        decoded.Data.insert(decoded.Data.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
        for (const TTelnetCommand& command : commands) {
            if (command.Verb != Telnet::Sb) {
                const std::size_t before = decoded.Replies.size();
                options.Receive(command.Verb, command.Option, decoded.Replies);
                Require(decoded.Replies.size() - before <= 3);
            }
            decoded.Commands.push_back(command);
        }
    }
    // Three bytes on the wire per negotiation the server sent at least.
    std::size_t negotiations = 0;
    for (const TTelnetCommand& command : decoded.Commands)
        negotiations += command.Verb != Telnet::Sb ? 1 : 0;
    Require(decoded.Replies.size() - startSize <= 3 * negotiations);
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cut = data[0] % size;
    const std::uint8_t* input = data + 1;
    const std::size_t count = size - 1;
    const std::size_t at = count == 0 ? 0 : cut % (count + 1);
    const TDecoded whole = Decode({{input, count}});
    const TDecoded split = Decode({{input, at}, {input + at, count - at}});
    Require(whole.Data == split.Data);
    Require(whole.Commands == split.Commands);
    Require(whole.Replies == split.Replies);
    // Byte by byte, the hardest split there is, for short inputs.
    if (count <= 256) {
        std::vector<std::pair<const std::uint8_t*, std::size_t>> bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.emplace_back(input + i, 1);
        const TDecoded single = Decode(bytes);
        Require(whole.Data == single.Data);
        Require(whole.Commands == single.Commands);
    }
    return 0;
}
