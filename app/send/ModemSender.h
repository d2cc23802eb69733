#pragma once
// TModemSender: the sending side of XMODEM and YMODEM as a state machine
// without a port. The driver hands it what the receiver sent (Receive), says
// when the wait it asked for has passed (Timeout) or that the user stops
// (Stop); each returns the bytes to write next, and WaitMs says how long to
// wait for the receiver after writing them.
//
// The receiver chooses how blocks are checked, as the protocol has it: a
// start with NAK asks for the checksum and 128-byte blocks, a start with 'C'
// for CRC-16, with which the sender uses 1024-byte blocks (XMODEM-1K) while
// at least 1024 bytes are left and 128-byte blocks for the rest. XMODEM pads
// the last block with SUB (it carries no size); YMODEM sends each file's name
// and size in block 0, then its data, then EOT (repeated until the receiver
// acknowledges it), and ends the batch with an empty block 0, whose
// acknowledgement is waited for only EndWaitMs.
//
// A block, EOT or header not acknowledged is sent again, at most
// kMaxRetries times (then "too many retries", and a cancel goes out). The
// receiver's CAN CAN ends the transfer ("the receiver cancelled"); a receiver
// that does not start within the start wait, or goes silent for the answer
// wait, ends it with "timeout". Stop writes CAN CAN. Bytes that do not fit the
// state (line noise, repeated start requests) are ignored; what arrived in the
// same batch behind an answer the sender acted on is dropped as stale.
//
// Threads: any one thread. Errors: a file that cannot be read to its size
// (Source returns fewer bytes) ends the transfer with a cancel.
#include "app/send/ModemBlock.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

enum class TModemProtocol { Xmodem, Ymodem };

enum class TModemOutcome { Running, Done, ReceiverCancelled, TooManyRetries, TimedOut, Stopped, ReadFailed };

struct TModemFile {
    std::string Name; // YMODEM: sent in block 0 (without folders)
    std::uint64_t Size = 0;
    std::int64_t Modified = 0; // seconds since 1970; 0: not sent
    // Fills out with the bytes from offset on; returns how many it gave.
    std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)> Read;
};

struct TModemTiming {
    int StartWaitMs = 60000;  // for the receiver's first request
    int AnswerWaitMs = 10000; // for each answer after that
    // Between an answer of the receiver and the reply to it. Receivers
    // (lrzsz's among them) empty their input right after they answer; a
    // reply that comes first is lost and costs a whole answer wait.
    int ReplyDelayMs = 1;
    // For the last acknowledgement, of XMODEM's EOT or YMODEM's empty block
    // 0: a receiver that has acknowledged every block ends right after it
    // and may empty the line as it goes (lrzsz's rx and rb do on a
    // pseudo-terminal), so that it never arrives. XMODEM's EOT is sent once
    // more; then, as for YMODEM, silence ends the transfer as sent.
    int EndWaitMs = 2000;
};

class TModemSender {
public:
    static constexpr int kMaxRetries = 10;
    static constexpr int kEndRetries = 1;

    TModemSender(TModemProtocol protocol, std::vector<TModemFile> files, TModemTiming timing = {});

    std::vector<std::uint8_t> Receive(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> Timeout();
    std::vector<std::uint8_t> Stop();

    int WaitMs() const;
    const TModemTiming& Timing() const { return timing_; }
    TModemOutcome Outcome() const { return outcome_; }
    bool Running() const { return outcome_ == TModemOutcome::Running; }

    // Progress: the file being sent (index into the files), the bytes of it
    // the receiver acknowledged, and how it checks blocks.
    std::size_t FileIndex() const { return file_; }
    std::uint64_t FileAcknowledged() const { return acknowledged_; }
    std::uint64_t TotalAcknowledged() const { return acknowledgedBefore_ + acknowledged_; }
    modem::TCheck Check() const { return check_; }
    // Retries so far over the whole transfer.
    int Retries() const { return totalRetries_; }

private:
    enum class TState { WaitStart, AwaitBlockAck, AwaitEotAck, AwaitHeaderAck, WaitDataStart, AwaitEndAck };

    std::vector<std::uint8_t> OnByte(std::uint8_t b, bool& acted);
    std::vector<std::uint8_t> Started(std::uint8_t request);
    std::vector<std::uint8_t> NextAfterAck();
    std::vector<std::uint8_t> SendBlock();
    std::vector<std::uint8_t> SendEot();
    std::vector<std::uint8_t> SendHeaderOrEnd();
    std::vector<std::uint8_t> Resend();
    std::vector<std::uint8_t> Fail(TModemOutcome outcome);
    void FileDone();
    bool HasFile() const { return file_ < files_.size(); }

    TModemProtocol protocol_;
    std::vector<TModemFile> files_;
    TModemTiming timing_;
    TState state_ = TState::WaitStart;
    TModemOutcome outcome_ = TModemOutcome::Running;
    modem::TCheck check_ = modem::TCheck::Crc16;
    std::size_t file_ = 0;
    std::uint64_t acknowledged_ = 0;       // of this file
    std::uint64_t acknowledgedBefore_ = 0; // of the files before it
    std::uint8_t blockNumber_ = 1;
    std::vector<std::uint8_t> lastSent_; // what a NAK or a timeout sends again
    std::size_t lastDataBytes_ = 0;      // file bytes in the last block
    int retries_ = 0;
    int totalRetries_ = 0;
    int endRetries_ = 0;
    bool sawCan_ = false; // the previous byte was one CAN
};
