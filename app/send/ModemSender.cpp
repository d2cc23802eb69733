/*
 * Runs the transfer byte by byte: OnByte acts on state_, and the Send methods build what goes out,
 * keep it in lastSent_ for repeats and set the state that waits for its answer. XMODEM goes from
 * the start request through the blocks to EOT. YMODEM puts a header and a second request before
 * each file's data and returns to WaitStart after each acknowledged EOT, until no file is left.
 * acknowledged_ is both the progress and the offset of the next read, so it advances only on an
 * ACK. Once outcome_ leaves Running, Receive, Timeout and Stop return nothing.
 */
#include "app/send/ModemSender.h"

#include <algorithm>
#include <utility>

using namespace modem;

TModemSender::TModemSender(TModemProtocol protocol, std::vector<TModemFile> files, TModemTiming timing)
    : protocol_(protocol)
    , files_(std::move(files))
    , timing_(timing)
{
}

int TModemSender::WaitMs() const
{
    // The minimum keeps an answer wait set shorter than EndWaitMs in force; with the defaults it
    // gives 2000 ms instead of 10000.
    if (state_ == TState::AwaitEndAck || (state_ == TState::AwaitEotAck && protocol_ == TModemProtocol::Xmodem))
        return std::min(timing_.EndWaitMs, timing_.AnswerWaitMs);
    return state_ == TState::WaitStart && file_ == 0 ? timing_.StartWaitMs : timing_.AnswerWaitMs;
}

std::vector<std::uint8_t> TModemSender::Receive(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes) {
        if (!Running())
            return {};
        bool acted = false;
        std::vector<std::uint8_t> out = OnByte(b, acted);
        // What came behind an answer the sender acted on was sent before the
        // receiver saw the reply: a repeated request, not a new one.
        if (acted)
            return out;
    }
    return {};
}

std::vector<std::uint8_t> TModemSender::OnByte(std::uint8_t b, bool& acted)
{
    // Checked before the state, so a cancel works in each of them. One CAN may be line noise; two
    // in a row are needed, and sawCan_ lets them arrive in separate Receive calls.
    if (b == CAN) {
        if (sawCan_) {
            outcome_ = TModemOutcome::ReceiverCancelled;
            acted = true;
            return {};
        }
        sawCan_ = true;
        return {};
    }
    sawCan_ = false;
    const bool request = b == NAK || b == CrcRequest;
    switch (state_) {
    case TState::WaitStart:
        if (!request)
            return {};
        acted = true;
        return Started(b);
    case TState::WaitDataStart:
        if (!request)
            return {};
        acted = true;
        check_ = b == NAK ? TCheck::Sum : TCheck::Crc16;
        return files_[file_].Size == 0 ? SendEot() : SendBlock();
    case TState::AwaitBlockAck:
        if (b == ACK) {
            acted = true;
            // Uses the size of the block just confirmed, so it must come before SendBlock
            // overwrites lastDataBytes_. The block number is one byte and wraps from 255 to 0.
            acknowledged_ += lastDataBytes_;
            ++blockNumber_;
            retries_ = 0;
            return acknowledged_ < files_[file_].Size ? SendBlock() : SendEot();
        }
        // A receiver that missed the first block asks for it again the way
        // it started.
        if (b == NAK || (b == CrcRequest && acknowledged_ == 0 && blockNumber_ == 1)) {
            acted = true;
            return Resend();
        }
        return {};
    case TState::AwaitEotAck:
        if (b == ACK) {
            // For YMODEM acted stays false, so a 'C' right behind this ACK in the same batch is
            // still read and starts the next header. The ACK of a header below works the same way.
            FileDone();
            if (protocol_ == TModemProtocol::Xmodem) {
                outcome_ = TModemOutcome::Done;
                acted = true;
            }
            return {};
        }
        if (b == NAK) {
            acted = true;
            return Resend();
        }
        return {};
    case TState::AwaitHeaderAck:
    case TState::AwaitEndAck:
        if (b == ACK) {
            retries_ = 0;
            if (state_ == TState::AwaitEndAck) {
                outcome_ = TModemOutcome::Done;
                acted = true;
                return {};
            }
            state_ = TState::WaitDataStart;
            return {};
        }
        if (b == NAK) {
            acted = true;
            return Resend();
        }
        return {};
    }
    return {};
}

std::vector<std::uint8_t> TModemSender::Started(std::uint8_t request)
{
    // The request only releases the header here; how the data is checked is decided by the second
    // request, in WaitDataStart.
    if (protocol_ == TModemProtocol::Ymodem)
        return SendHeaderOrEnd();
    check_ = request == NAK ? TCheck::Sum : TCheck::Crc16;
    if (!HasFile() || files_[file_].Size == 0)
        return SendEot();
    return SendBlock();
}

std::vector<std::uint8_t> TModemSender::SendBlock()
{
    const TModemFile& file = files_[file_];
    const std::uint64_t left = file.Size - acknowledged_;
    // A 1500-byte file with CRC-16 goes as one block of 1024, three of 128 and a last one with 92
    // file bytes and 36 of padding. With the checksum it takes twelve blocks of 128.
    const std::size_t blockSize = check_ == TCheck::Crc16 && left >= kLongBlock ? kLongBlock : kShortBlock;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, blockSize));
    std::vector<std::uint8_t> data(want);
    const std::size_t got = file.Read ? file.Read(acknowledged_, data) : 0;
    // The callers make sure that bytes are left, so want is at least 1 and a missing Read fails
    // here too.
    if (got != want)
        return Fail(TModemOutcome::ReadFailed);
    lastDataBytes_ = want;
    lastSent_ = DataBlock(blockNumber_, data, blockSize, check_);
    state_ = TState::AwaitBlockAck;
    return lastSent_;
}

std::vector<std::uint8_t> TModemSender::SendEot()
{
    lastSent_ = {EOT};
    retries_ = 0;
    state_ = TState::AwaitEotAck;
    return lastSent_;
}

std::vector<std::uint8_t> TModemSender::SendHeaderOrEnd()
{
    retries_ = 0;
    if (HasFile()) {
        const TModemFile& file = files_[file_];
        lastSent_ = HeaderBlock(file.Name, file.Size, file.Modified);
        state_ = TState::AwaitHeaderAck;
    } else {
        lastSent_ = EndOfBatchBlock();
        state_ = TState::AwaitEndAck;
    }
    return lastSent_;
}

void TModemSender::FileDone()
{
    retries_ = 0;
    // XMODEM keeps its counters, so the progress still shows the whole file after the end.
    if (protocol_ == TModemProtocol::Xmodem)
        return;
    // The finished file's bytes move to the sum before the count is cleared, which keeps
    // TotalAcknowledged unchanged across the switch. Past the last file, HasFile turns false and
    // the next request gets the empty block 0.
    acknowledgedBefore_ += acknowledged_;
    acknowledged_ = 0;
    blockNumber_ = 1;
    ++file_;
    state_ = TState::WaitStart;
}

std::vector<std::uint8_t> TModemSender::Resend()
{
    ++totalRetries_;
    // Ten repeats of the same bytes go out; the eleventh request fails. An ACK resets retries_,
    // but not totalRetries_.
    if (++retries_ > kMaxRetries)
        return Fail(TModemOutcome::TooManyRetries);
    return lastSent_;
}

std::vector<std::uint8_t> TModemSender::Timeout()
{
    if (!Running())
        return {};
    // In these states the receiver has to ask first, so there is nothing to repeat.
    if (state_ == TState::WaitStart || state_ == TState::WaitDataStart)
        return Fail(TModemOutcome::TimedOut);
    // Every block was acknowledged; only the end was not.
    if (state_ == TState::AwaitEndAck
        || (state_ == TState::AwaitEotAck && protocol_ == TModemProtocol::Xmodem && ++endRetries_ > kEndRetries)) {
        outcome_ = TModemOutcome::Done;
        return {};
    }
    if (state_ == TState::AwaitEotAck && protocol_ == TModemProtocol::Xmodem)
        return lastSent_;
    std::vector<std::uint8_t> again = Resend();
    // Retries used up by silence are a timeout, not a refusal.
    if (outcome_ == TModemOutcome::TooManyRetries)
        outcome_ = TModemOutcome::TimedOut;
    return again;
}

std::vector<std::uint8_t> TModemSender::Stop()
{
    if (!Running())
        return {};
    return Fail(TModemOutcome::Stopped);
}

std::vector<std::uint8_t> TModemSender::Fail(TModemOutcome outcome)
{
    outcome_ = outcome;
    return {CAN, CAN};
}
