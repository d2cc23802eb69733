/*
 * Drives a serial port on a remote server through Telnet commands mixed into the data stream. Open
 * connects, negotiates and asks for state notices. Received bytes go through FeedLocked, which
 * parts data from commands, and HandleLocked counts the answers that Apply and Purge wait for.
 * Both the reading thread and a waiting caller decode, so rxMutex_ guards the decoder, the answers
 * and pending_, where a waiter leaves data for Read. The first loss of the connection is kept in
 * lost_ until Reset.
 */
#include "platform/serial/net/Rfc2217Device.h"

#include "platform/serial/net/Rfc2217Line.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

constexpr std::size_t kRawBytes = 64 * 1024;
// Data Apply may keep for the reader before it stops reading.
constexpr std::size_t kPendingLimit = 1024 * 1024;
// Waits are cut into slices because the answer may be decoded by the reading thread; the socket
// then shows no input, and only a new look at the condition ends the wait.
constexpr int kPollSliceMs = 10;

constexpr std::uint8_t kModemMask =
    ComPort::ModemCts | ComPort::ModemDsr | ComPort::ModemDeltaCts | ComPort::ModemDeltaDsr;

const char* SettingName(std::uint8_t command)
{
    switch (command) {
    case ComPort::SetBaudRate:
        return TRfc2217Device::kSetBaudRateStep;
    case ComPort::SetDataSize:
        return TRfc2217Device::kSetDataSizeStep;
    case ComPort::SetParity:
        return TRfc2217Device::kSetParityStep;
    case ComPort::SetStopSize:
        return TRfc2217Device::kSetStopSizeStep;
    default:
        return TRfc2217Device::kSetControlStep;
    }
}

// High byte first, as the rate travels in a command: 9600 is 0x2580 and becomes 00 00 25 80.
std::vector<std::uint8_t> BigEndian(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Rounding up turns a rest of 0.3 ms into 1, so 0 means that the deadline is reached; a passed
// deadline gives 0 too, never a negative timeout.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}

TRfc2217Device::~TRfc2217Device()
{
    Close();
}

// Takes r by value, so the reason outlives the Reset that clears lost_.
TSysResult TRfc2217Device::Fail(TSysResult r)
{
    transport_.Close();
    Reset();
    return r;
}

TSysResult TRfc2217Device::Open(const std::string& path)
{
    Close();
    const auto address = ParseNetPath(path, kRfc2217Scheme);
    if (!address)
        return SysFailure(kPortAddressStep, EINVAL);
    TSysResult r = transport_.Open(*address, kConnectTimeout);
    if (!r.Ok())
        return Fail(r);
    // Must come before Negotiate, which already receives into raw_: with an empty buffer a receive
    // of 0 bytes would be taken for the end of the connection.
    raw_.resize(kRawBytes);
    r = Negotiate();
    if (!r.Ok())
        return Fail(r);
    std::vector<std::uint8_t> masks = ComPortCommand(ComPort::SetModemStateMask, {kModemMask});
    Append(masks, ComPortCommand(ComPort::SetLineStateMask, {ComPort::LineBreak}));
    r = SendControl(masks);
    if (!r.Ok())
        return Fail(r);
    return {};
}

TSysResult TRfc2217Device::Negotiate()
{
    // The start commands are built under the lock but sent after it is released, since SendControl
    // may take rxMutex_ itself.
    const char* call = kNegotiationStep;
    std::vector<std::uint8_t> start;
    {
        std::lock_guard lock(rxMutex_);
        start = options_.Start();
    }
    TSysResult r = SendControl(start);
    if (!r.Ok())
        return r;
    r = WaitFor([this] { return options_.Status() != TTelnetOptions::TStatus::Pending; },
                Clock::now() + kAnswerTimeout, call);
    if (!r.Ok())
        return r;
    std::lock_guard lock(rxMutex_);
    if (options_.Status() == TTelnetOptions::TStatus::Refused)
        return SysFailure(call, EPROTO);
    return {};
}

void TRfc2217Device::Close()
{
    // What was sent last (the component drops DTR and RTS before it
    // closes) still reaches a server that listens.
    transport_.Close();
    Reset();
}

// Forgets what was learned from the last server. With rateAsked_ false again, the next Apply asks
// the new server for its running rate.
void TRfc2217Device::Reset()
{
    std::lock_guard lock(rxMutex_);
    decoder_ = {};
    options_ = {};
    pending_.clear();
    answers_ = {};
    rateAsked_ = false;
    serverRate_ = 0;
    purgeAnswers_ = 0;
    purgeSilent_ = false;
    purging_ = false;
    modem_ = 0;
    hungUp_ = false;
    lost_ = {};
}

// Call without rxMutex_ held: a send queue failure locks it to record the loss. FeedLocked, which
// holds it, uses the transport directly instead. Other errors are returned without marking the
// connection lost.
TSysResult TRfc2217Device::SendControl(const std::vector<std::uint8_t>& bytes)
{
    const TSysResult r = transport_.SendControl(bytes);
    if (r.Call == std::string_view(TTelnetTransport::kSendQueueStep)) {
        std::lock_guard lock(rxMutex_);
        LoseLocked(r);
    }
    return r;
}

void TRfc2217Device::LoseLocked(const TSysResult& why)
{
    // The first reason stands; errors that follow from the same loss do not replace it.
    if (hungUp_)
        return;
    hungUp_ = true;
    lost_ = why;
    // Signalled as if data were waiting, so that the reader calls Read and gets lost_.
    transport_.SignalPending(true);
}

// Flushes output and decodes input on the caller's thread until done holds. done runs with
// rxMutex_ held, so it may read the guarded state but must not lock; the caller must not hold the
// mutex either.
TSysResult TRfc2217Device::WaitFor(const std::function<bool()>& done, Clock::time_point deadline, const char* call)
{
    for (;;) {
        {
            const TSysResult r = transport_.Flush();
            if (r.Call == std::string_view(TTelnetTransport::kSendQueueStep))
                return r;
            // A broken pipe is told as ECONNRESET, the same errno as a loss noticed below while
            // reading.
            if (!r.Ok())
                return SysFailure(call, r.Error == EPIPE ? ECONNRESET : r.Error);
        }
        {
            std::lock_guard lock(rxMutex_);
            // Tested before hungUp_, so an answer that arrived just ahead of the loss still
            // counts.
            if (done())
                return {};
            // A server that does not read is told as such; one that went
            // away, by the step it left in.
            if (hungUp_)
                return lost_.Call == std::string_view(TTelnetTransport::kSendQueueStep)
                           ? lost_
                           : SysFailure(call, ECONNRESET);
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return SysFailure(call, ETIMEDOUT);
        const TSysResult polled = transport_.WaitReadable(std::min(left, kPollSliceMs));
        if (polled.Ok() && polled.Value > 0 && !Pump()) {
            // The event thread took it, or pending_ is full: let it read.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

bool TRfc2217Device::Pump()
{
    std::lock_guard lock(rxMutex_);
    return PumpLocked();
}

// True when something changed, be it data, commands or the loss of the connection; false when
// nothing was read, which makes WaitFor pause instead of spinning.
bool TRfc2217Device::PumpLocked()
{
    // The limit is checked before the read, so pending_ can pass it by what one read brings.
    if (hungUp_ || pending_.size() >= kPendingLimit)
        return false;
    const TSysResult r = transport_.Receive(raw_.data(), raw_.size());
    if (r.Error == EAGAIN || r.Error == EINTR)
        return false;
    if (!r.Ok() || r.Value == 0) {
        LoseLocked(TNetSocket::Ended(r));
        return true;
    }
    const std::size_t count = static_cast<std::size_t>(r.Value);
    const std::size_t at = pending_.size();
    // The decoder needs kCarry bytes of room beyond its input. With 100 bytes pending and 50 read,
    // 44 of them data, the size grows to 150 plus kCarry and is then cut to 144.
    pending_.resize(at + count + TTelnetDecoder::kCarry);
    const std::size_t written = DecodeLocked(raw_.data(), count, pending_.data() + at);
    pending_.resize(at + written);
    if (!pending_.empty())
        transport_.SignalPending(true);
    return true;
}

std::size_t TRfc2217Device::DecodeLocked(const std::uint8_t* raw, std::size_t count, std::uint8_t* out)
{
    // Data ahead of the answer to a PURGE-DATA is from before the purge: it
    // is decoded to nowhere, in pieces that end with a command's last byte
    // (SE), so that the data after the answer is kept whole.
    std::size_t done = 0;
    while (purging_ && done < count) {
        const std::uint8_t* end = std::find(raw + done, raw + count, Telnet::Se);
        // The piece includes the SE byte when there is one: of 5 bytes with SE at index 2, the
        // first piece has 3 and the second the last 2. An SE value within plain data only makes a
        // piece shorter.
        const std::size_t piece = static_cast<std::size_t>(end - raw) + (end == raw + count ? 0 : 1) - done;
        dropped_.resize(piece + TTelnetDecoder::kCarry);
        const unsigned before = purgeAnswers_;
        FeedLocked(raw + done, piece, dropped_.data());
        done += piece;
        if (purgeAnswers_ != before)
            purging_ = false;
    }
    // With everything dropped, out is left untouched and the count is 0.
    return done < count ? FeedLocked(raw + done, count - done, out) : 0;
}

std::size_t TRfc2217Device::FeedLocked(const std::uint8_t* raw, std::size_t count, std::uint8_t* out)
{
    commands_.clear();
    const std::size_t written = decoder_.Feed(raw, count, out, commands_);
    if (commands_.empty())
        return written;
    // Replies to all commands of this input are gathered and sent together, after the last one is
    // handled.
    std::vector<std::uint8_t> reply;
    for (const TTelnetCommand& command : commands_)
        HandleLocked(command, reply);
    if (!reply.empty()) {
        // The order rxMutex_ then the transport's send lock is the only one taken.
        const TSysResult sent = transport_.SendControl(reply);
        if (!sent.Ok())
            LoseLocked(TNetSocket::Ended(sent));
    }
    return written;
}

void TRfc2217Device::HandleLocked(const TTelnetCommand& command, std::vector<std::uint8_t>& reply)
{
    if (command.Verb != Telnet::Sb) {
        options_.Receive(command.Verb, command.Option, reply);
        return;
    }
    // A code and at least one value byte are needed, as value[0] is read below without another
    // check.
    if (command.Option != Telnet::OptComPort || command.Payload.size() < 2)
        return;
    const std::uint8_t code = command.Payload[0];
    const std::uint8_t* value = command.Payload.data() + 1;
    const std::size_t size = command.Payload.size() - 1;
    if (code == ComPort::NotifyModemState + ComPort::kServerOffset) {
        modem_ = value[0];
        return;
    }
    if (code == ComPort::PurgeData + ComPort::kServerOffset) {
        ++purgeAnswers_;
        return;
    }
    // Besides skipping other commands, this keeps setting within the slots of answers_.
    if (code < ComPort::SetBaudRate + ComPort::kServerOffset
        || code > ComPort::SetControl + ComPort::kServerOffset)
        return;
    const std::uint8_t setting = code - ComPort::kServerOffset;
    std::uint32_t v = value[0];
    if (setting == ComPort::SetBaudRate) {
        // The rate takes four bytes; the other settings are judged by their first one.
        if (size < 4)
            return;
        v = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) | (std::uint32_t{value[2]} << 8)
            | value[3];
    }
    // Only the outbound flow-control group answers the flow-control request;
    // the lines and the break have values of their own.
    if (setting == ComPort::SetControl && v > 3)
        return;
    // Previous keeps the answer before the last: after a rate query and a rate change answered in
    // turn, it holds the rate the server ran until then.
    answers_[setting].Count += 1;
    answers_[setting].Previous = answers_[setting].Value;
    answers_[setting].Value = v;
}

TSysResult TRfc2217Device::Read(std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(rxMutex_);
    // A read too small to decode into goes through pending_.
    if (pending_.empty() && count <= TTelnetDecoder::kCarry && !PumpLocked() && !hungUp_)
        return SysFailure("recv", EAGAIN);
    // Older data goes first: bytes a waiter decoded came before whatever the socket still holds.
    if (!pending_.empty()) {
        const std::size_t n = std::min(count, pending_.size());
        std::memcpy(buffer, pending_.data(), n);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
        // After a loss the signal stays on, or the reader would not come back to fetch lost_.
        if (pending_.empty() && !hungUp_)
            transport_.SignalPending(false);
        return {static_cast<long>(n), 0, "read"};
    }
    if (hungUp_)
        return lost_;
    if (count <= TTelnetDecoder::kCarry)
        return SysFailure("recv", EAGAIN); // what was read held commands only
    // Asking for kCarry bytes less than count leaves the decoder its room in the caller's buffer;
    // the check above keeps the difference positive.
    const TSysResult r = transport_.Receive(raw_.data(), std::min(raw_.size(), count - TTelnetDecoder::kCarry));
    if (r.Error == EAGAIN || r.Error == EINTR)
        return r;
    if (!r.Ok() || r.Value == 0) {
        LoseLocked(TNetSocket::Ended(r));
        return lost_;
    }
    const std::size_t written = DecodeLocked(raw_.data(), static_cast<std::size_t>(r.Value), buffer);
    // Data decoded ahead of a failed answer still goes out; the loss shows
    // at the next read.
    if (written == 0)
        return hungUp_ ? lost_ : SysFailure("recv", EAGAIN);
    return {static_cast<long>(written), 0, "recv"};
}

TSysResult TRfc2217Device::Write(const std::uint8_t* buffer, std::size_t count)
{
    return transport_.SendData(buffer, count);
}

TSysResult TRfc2217Device::Apply(const TRawLine& line, TRateReadBack& rate)
{
    const auto wanted = Rfc2217LineFrom(line);
    if (!wanted)
        return SysFailure(kSetBaudRateStep, EINVAL);
    // Indexed by command code, like awaited and answers_, so slot 0 is only a filler.
    const std::array<std::uint32_t, 6> values = {
        0, wanted->BaudRate, wanted->DataSize, wanted->Parity, wanted->StopSize, ComPort::ControlNoFlow};
    std::array<unsigned, 6> awaited{};
    bool askRate = false;
    {
        // Counted before anything is sent, so a quick answer cannot be missed. With 4 rate answers
        // so far, the fifth is awaited, or the sixth when the running rate is asked for as well.
        std::lock_guard lock(rxMutex_);
        askRate = !rateAsked_;
        for (std::size_t c = 1; c < answers_.size(); ++c)
            awaited[c] = answers_[c].Count + 1;
    }
    std::vector<std::uint8_t> commands;
    if (askRate) {
        // A rate of 0 asks the server for the one it runs.
        commands = ComPortCommand(ComPort::SetBaudRate, BigEndian(0));
        awaited[ComPort::SetBaudRate] += 1;
    }
    Append(commands, ComPortCommand(ComPort::SetBaudRate, BigEndian(wanted->BaudRate)));
    for (std::uint8_t c = ComPort::SetDataSize; c <= ComPort::SetControl; ++c)
        Append(commands, ComPortCommand(c, {static_cast<std::uint8_t>(values[c])}));
    TSysResult r = SendControl(commands);
    if (!r.Ok())
        return r;
    const auto answered = [&] {
        for (std::size_t c = 1; c < answers_.size(); ++c)
            if (answers_[c].Count < awaited[c])
                return false;
        return true;
    };
    // A failure is not returned at once: the loop below finds the first setting without its answer
    // and names that one as the failed step.
    r = WaitFor(answered, Clock::now() + kAnswerTimeout, kSetBaudRateStep);
    std::lock_guard lock(rxMutex_);
    for (std::uint8_t c = ComPort::SetBaudRate; c <= ComPort::SetControl; ++c) {
        if (answers_[c].Count < awaited[c])
            return SysFailure(SettingName(c), r.Ok() ? ETIMEDOUT : r.Error);
        // The server must confirm the other settings exactly; a different rate is no failure here
        // but is handed back in rate.
        if (c != ComPort::SetBaudRate && answers_[c].Value != values[c])
            return SysFailure(SettingName(c), EINVAL);
    }
    const TAnswer& baud = answers_[ComPort::SetBaudRate];
    // The rate before this call, then the one now. A server at 115200 set to 9600 gives {115200,
    // 9600}; a following change to 19200 gives {9600, 19200} from serverRate_, with no new query.
    rate = {askRate ? baud.Previous : serverRate_, baud.Value};
    rateAsked_ = true;
    serverRate_ = baud.Value;
    return {};
}

TSysResult TRfc2217Device::Purge()
{
    // The server answers once it has flushed the device: the data read
    // before the answer is from before the purge and dropped as it is read
    // (DecodeLocked), so however much of it comes, the wait goes on reading
    // until the answer; what follows it is new and kept. A server that left
    // one unanswered is not waited for again.
    unsigned before = 0;
    {
        std::lock_guard lock(rxMutex_);
        before = purgeAnswers_;
        if (!pending_.empty() && !hungUp_)
            transport_.SignalPending(false);
        pending_.clear();
        // Set before the request goes out and under the same lock as before, so no old data can
        // slip into pending_ while the answer is on its way.
        purging_ = !purgeSilent_;
    }
    const TSysResult sent = SendControl(ComPortCommand(ComPort::PurgeData, {ComPort::PurgeBoth}));
    const bool answered =
        sent.Ok() && !purgeSilent_
        && WaitFor([&] { return purgeAnswers_ != before; }, Clock::now() + kAnswerTimeout, "PURGE-DATA").Ok();
    // Holds until Reset; later purges still send the request but go straight to dropping what is
    // queued.
    if (!answered)
        purgeSilent_ = true;
    std::lock_guard lock(rxMutex_);
    // Ended even without an answer, or DecodeLocked would go on dropping all new data.
    purging_ = false;
    if (answered)
        return {};
    if (!pending_.empty() && !hungUp_)
        transport_.SignalPending(false);
    pending_.clear();
    // A server that stays silent: what is queued now is dropped, as a
    // terminal's input queue would be; commands in it still count.
    std::size_t left = transport_.IsOpen() && !hungUp_ ? transport_.Queued() : 0;
    std::vector<std::uint8_t> sink(raw_.size() + TTelnetDecoder::kCarry);
    // The amount was fixed beforehand, so a server that keeps sending cannot hold the loop; only
    // bytes already queued are dropped.
    while (left > 0) {
        const TSysResult r = transport_.Receive(raw_.data(), std::min(left, raw_.size()));
        if (!r.Ok() || r.Value == 0)
            break;
        left -= static_cast<std::size_t>(r.Value);
        DecodeLocked(raw_.data(), static_cast<std::size_t>(r.Value), sink.data());
    }
    // A silent or lost server does not make the purge fail; a loss shows at the next Read.
    return {};
}

TSysResult TRfc2217Device::SetOutput(TOutputLine line, bool on)
{
    std::uint8_t value = 0;
    if (line == TOutputLine::Dtr)
        value = on ? ComPort::ControlDtrOn : ComPort::ControlDtrOff;
    else
        value = on ? ComPort::ControlRtsOn : ComPort::ControlRtsOff;
    // Not waited for: success means the request was accepted for sending, not that the server has
    // switched the line.
    const TSysResult r = SendControl(ComPortCommand(ComPort::SetControl, {value}));
    return r.Ok() ? TSysResult{} : SysFailure(kSetControlStep, r.Error);
}

TSysResult TRfc2217Device::SetBreak(bool on)
{
    const std::uint8_t value = on ? ComPort::ControlBreakOn : ComPort::ControlBreakOff;
    const TSysResult r = SendControl(ComPortCommand(ComPort::SetControl, {value}));
    return r.Ok() ? TSysResult{} : SysFailure(kSetControlStep, r.Error);
}

TSysResult TRfc2217Device::ReadInputs(TModemInputs& inputs)
{
    // A lost connection is told by Read, with its reason.
    std::lock_guard lock(rxMutex_);
    // Taken from the last notice the server sent, without asking it; both inputs read as off after
    // Reset until one arrives.
    inputs.Cts = (modem_ & ComPort::ModemCts) != 0;
    inputs.Dsr = (modem_ & ComPort::ModemDsr) != 0;
    return {};
}
