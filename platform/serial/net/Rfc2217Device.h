#pragma once
// A serial port behind a network server that speaks the Telnet Com Port
// Control option (RFC 2217): "rfc2217://host:port".
//
// Open connects (one deadline for the name lookup and the connect) and
// negotiates the options (TTelnetOptions) within kAnswerTimeout, then asks
// the server to report CTS and DSR changes and breaks. Apply sends the rate,
// data size, parity, stop size and "no flow control", waits for the server's
// answers and compares them with what was asked, as a terminal's settings
// are read back; the rate is the server's answer (the rate the device
// behind it runs), with the one before: the first Apply of a connection
// asks for it first (SET-BAUDRATE 0, in the same batch). Purge sends PURGE-DATA and waits (kAnswerTimeout at most)
// for the server's answer, which it sends once it has flushed the device, so
// data the device had before the purge is dropped (as it is read, however
// much there is) and none it reads after; a server that leaves it
// unanswered once is not waited for again.
// SetOutput and SetBreak send SET-CONTROL and do not wait:
// servers often leave those unanswered. Close lets what was sent last (the
// lines dropped) reach the server, waiting a short bounded time at most.
//
// Read delivers data in the marked form (TReadForm::Marked): a data byte FF
// as FF FF, a break the server reports as FF 00 00. It never blocks, and
// gives EAGAIN when what it read held commands only. ReadInputs gives the
// CTS and DSR states last notified.
//
// The connection, the poll handle and the send queue are the transport's
// (TTelnetTransport); this class holds the protocol: the negotiation, the
// Com Port requests and their answers, and the modem states reported.
//
// Threads: as TComDevice. Apply also runs while the event thread reads: the
// answers it waits for are read by whichever of the two threads gets to the
// socket first; data that Apply reads meanwhile is kept for Read, and the
// transport's poll handle turns readable for it.
//
// Errors: the failing step as the call's name, with an errno: "port address"
// EINVAL (malformed path); "getaddrinfo" and "connect" as TNetSocket;
// "RFC 2217 negotiation" EPROTO (the server refused the Com Port option or
// binary transmission), ETIMEDOUT (it stopped answering) or ECONNRESET (it
// closed the connection); "SET-BAUDRATE", "SET-DATASIZE", "SET-PARITY",
// "SET-STOPSIZE", "SET-CONTROL": EINVAL when the server answered another
// value (the rate excepted, which the port component judges), ETIMEDOUT
// when it did not answer. A server that leaves the answers
// it asks for unread fails the device with the transport's kSendQueueStep
// ENOBUFS (the open, if it is still under way). Once the connection is lost,
// Read gives why: the transport's send-queue failure, TNetSocket's
// kConnectionStep (EPIPE: the server closed it, ECONNRESET: it reset it), or
// the failing call; ReadInputs goes on giving the last states reported.
#include "platform/serial/ComDevice.h"
#include "platform/serial/net/TelnetCodec.h"
#include "platform/serial/net/TelnetOptions.h"
#include "platform/serial/net/TelnetTransport.h"

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

class TRfc2217Device final : public TComDevice {
public:
    static constexpr auto kConnectTimeout = std::chrono::seconds(4);
    static constexpr auto kAnswerTimeout = std::chrono::seconds(2);
    // The failing steps named above (DeviceKind.h).
    static constexpr char kNegotiationStep[] = "RFC 2217 negotiation";
    static constexpr char kSetBaudRateStep[] = "SET-BAUDRATE";
    static constexpr char kSetDataSizeStep[] = "SET-DATASIZE";
    static constexpr char kSetParityStep[] = "SET-PARITY";
    static constexpr char kSetStopSizeStep[] = "SET-STOPSIZE";
    static constexpr char kSetControlStep[] = "SET-CONTROL";

    TRfc2217Device() = default;
    ~TRfc2217Device() override;

    TSysResult Open(const std::string& path) override;
    void Close() override;
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override;
    TSysResult Purge() override;
    TSysResult SetOutput(TOutputLine line, bool on) override;
    TSysResult ReadInputs(TModemInputs& inputs) override;
    int PollHandle() const override { return transport_.PollHandle(); }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override;
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override;
    TSysResult WaitWritable(int timeoutMs) override { return transport_.WaitWritable(timeoutMs); }
    TReadForm ReadForm() const override { return TReadForm::Marked; }
    TSysResult SetBreak(bool on) override;

    // The most the queue of control bytes for the server has held since
    // Open (TTelnetTransport::kSendQueueLimit at most).
    std::size_t SendQueuePeak() { return transport_.SendQueuePeak(); }

private:
    using Clock = std::chrono::steady_clock;
    struct TAnswer {
        unsigned Count = 0;
        std::uint32_t Value = 0;
        std::uint32_t Previous = 0; // the answer before Value
    };

    TSysResult Fail(TSysResult r);
    TSysResult Negotiate();
    // Reads from the socket on the caller's thread until done() holds (with
    // rxMutex_ held) or the deadline passes.
    TSysResult WaitFor(const std::function<bool()>& done, Clock::time_point deadline, const char* call);
    // One read into pending_, for a thread other than the reader's; false
    // when nothing was read.
    bool Pump();
    bool PumpLocked(); // rxMutex_ held
    // rxMutex_ held: decodes count raw bytes into out, handles the commands;
    // while purging_, drops the data up to the purge's answer.
    std::size_t DecodeLocked(const std::uint8_t* raw, std::size_t count, std::uint8_t* out);
    std::size_t FeedLocked(const std::uint8_t* raw, std::size_t count, std::uint8_t* out);
    void HandleLocked(const TTelnetCommand& command, std::vector<std::uint8_t>& reply);
    // Sends control bytes; a transport that failed for good loses the device.
    TSysResult SendControl(const std::vector<std::uint8_t>& bytes);
    // rxMutex_ held: the connection is lost, for why; the poll handle turns
    // readable so that the reader learns it.
    void LoseLocked(const TSysResult& why);
    void Reset();

    TTelnetTransport transport_;

    // Guards the receive side (the decoder, what the server has told, the
    // data kept for Read); taken before the transport's send lock, never
    // after it.
    std::mutex rxMutex_;
    TTelnetDecoder decoder_;
    TTelnetOptions options_;
    std::vector<TTelnetCommand> commands_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> pending_; // marked data read off the event thread
    std::array<TAnswer, 6> answers_{};  // by SET-... command, 1 to 5
    unsigned purgeAnswers_ = 0;
    bool purgeSilent_ = false; // a PURGE-DATA went unanswered
    bool purging_ = false;     // a PURGE-DATA's answer is waited for
    std::vector<std::uint8_t> dropped_; // where data from before a purge is decoded
    std::uint8_t modem_ = 0;
    bool rateAsked_ = false;        // the server told its rate on this connection
    std::uint32_t serverRate_ = 0;  // the rate it answered last
    bool hungUp_ = false;
    TSysResult lost_; // why, once hungUp_
};
