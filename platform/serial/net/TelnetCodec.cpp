/*
 * Decodes and builds the Telnet byte stream. Feed runs a state machine over each chunk: plain data
 * goes straight to the output, while an IAC leads through the other states, which gather a command
 * and append it to the caller's list. FinishSubnegotiation closes a subnegotiation and may add a
 * break mark to the data. The encoders go the other way, and ComPortCommand relies on TelnetEscape
 * to keep its values from ending the frame early.
 */
#include "platform/serial/net/TelnetCodec.h"

#include <cstring>

// The output can outgrow the input only through a sequence begun in an earlier chunk. If just the
// final SE of a break report arrives now, one byte in gives three out, which is the count + 2 that
// kCarry allows for.
std::size_t TTelnetDecoder::Feed(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                 std::vector<TTelnetCommand>& commands)
{
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t b = in[i];
        switch (state_) {
        case TState::Data: {
            // Copy the run up to the next IAC at once.
            const void* iac = std::memchr(in + i, Telnet::Iac, count - i);
            const std::size_t run =
                iac ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(iac) - in) - i : count - i;
            std::memcpy(out + written, in + i, run);
            written += run;
            i += run;
            if (iac) {
                state_ = TState::Iac;
                ++i;
            }
            // The run and its IAC are already counted in i, so the shared increment below must be
            // skipped.
            continue;
        }
        case TState::Iac:
            if (b == Telnet::Iac) {
                out[written++] = 0xFF;
                out[written++] = 0xFF;
                // IAC itself was tested first, so this takes 251 to 254, the four verbs that carry
                // an option byte.
                state_ = TState::Data;
            } else if (b >= Telnet::Will) {
                verb_ = b;
                state_ = TState::Verb;
            } else if (b == Telnet::Sb) {
                sb_ = {Telnet::Sb, 0, {}};
                sbOption_ = false;
                state_ = TState::Sb;
            } else {
                state_ = TState::Data; // NOP, GA, DM and the like carry nothing here
            }
            break;
        case TState::Verb:
            commands.push_back({verb_, b, {}});
            state_ = TState::Data;
            break;
        case TState::Sb:
            if (b == Telnet::Iac) {
                state_ = TState::SbIac;
            } else if (!sbOption_) {
                sb_.Option = b;
                sbOption_ = true;
            } else if (sb_.Payload.size() < kMaxPayload) {
                // Bytes past kMaxPayload are dropped but still walked through, so an overlong
                // subnegotiation costs bounded memory and the decoder stays in step up to its SE.
                sb_.Payload.push_back(b);
            }
            break;
        case TState::SbIac:
            if (b == Telnet::Se) {
                written += FinishSubnegotiation(out + written, commands);
                state_ = TState::Data;
            } else {
                // IAC IAC is a value byte FF; anything else is malformed and
                // kept as a value byte all the same.
                if (!sbOption_) {
                    sb_.Option = b;
                    sbOption_ = true;
                } else if (sb_.Payload.size() < kMaxPayload) {
                    sb_.Payload.push_back(b);
                }
                state_ = TState::Sb;
            }
            break;
        }
        ++i;
    }
    return written;
}

std::size_t TTelnetDecoder::FinishSubnegotiation(std::uint8_t* out, std::vector<TTelnetCommand>& commands)
{
    std::size_t written = 0;
    // The size is checked before the payload is indexed. A payload of 106 (6 + 100) and 0x10 gives
    // the break mark.
    const bool lineState = sb_.Option == Telnet::OptComPort && sb_.Payload.size() >= 2
                           && sb_.Payload[0] == ComPort::NotifyLineState + ComPort::kServerOffset;
    if (lineState && (sb_.Payload[1] & ComPort::LineBreak)) {
        out[0] = 0xFF;
        out[1] = 0x00;
        out[2] = 0x00;
        written = 3;
    }
    // Must follow the test above, which reads sb_ before it is moved away; a break report is thus
    // passed on as a command too.
    commands.push_back(std::move(sb_));
    sb_ = {};
    return written;
}

std::vector<std::uint8_t> TelnetEscape(const std::uint8_t* data, std::size_t count)
{
    std::vector<std::uint8_t> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(data[i]);
        if (data[i] == Telnet::Iac)
            out.push_back(Telnet::Iac);
    }
    return out;
}

std::vector<std::uint8_t> TelnetNegotiation(std::uint8_t verb, std::uint8_t option)
{
    return {Telnet::Iac, verb, option};
}

std::vector<std::uint8_t> ComPortCommand(std::uint8_t command, const std::vector<std::uint8_t>& value)
{
    std::vector<std::uint8_t> out{Telnet::Iac, Telnet::Sb, Telnet::OptComPort, command};
    // Only the value is escaped: 00 FF goes out as 00 FF FF. The command byte is sent as it is, so
    // it must not be 255.
    const std::vector<std::uint8_t> escaped = TelnetEscape(value.data(), value.size());
    out.insert(out.end(), escaped.begin(), escaped.end());
    out.push_back(Telnet::Iac);
    out.push_back(Telnet::Se);
    return out;
}
