#pragma once
// One thing a channel sends at a time (typed keys, a paste, a file, a file
// transfer), driven by TChannelSender. A job hands its bytes to the line in
// steps and says after each what it waits for. It never waits itself.
//
// Threads: UI thread only. Errors: the line's Send may raise (a closed
// port); the job lets it out to the sender, which ends the job.
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

// Where a job's bytes go: the channel's send call, and how many bytes wait
// there for the port.
struct TSendLine {
    std::function<void(std::span<const std::uint8_t> bytes)> Send;
    std::function<std::size_t()> Waiting;
};

// What a job waits for after a step.
struct TSendNext {
    enum class TKind {
        More,     // more to send now
        Delay,    // the next step after Ms, counted once what waits is written
        Answer,   // received bytes; Timeout after Ms without any
        Finished, // Outcome says how it ended
    };
    TKind Kind = TKind::More;
    int Ms = 0;

    static TSendNext More() { return {}; }
    static TSendNext Delay(int ms) { return {TKind::Delay, ms}; }
    static TSendNext Answer(int ms) { return {TKind::Answer, ms}; }
    static TSendNext Finished() { return {TKind::Finished, 0}; }
};

class TSendJob {
public:
    virtual ~TSendJob() = default;

    // Sends the next slice of at most maxBytes.
    virtual TSendNext Step(TSendLine& line, std::size_t maxBytes) = 0;
    // For a job that waits for answers: the bytes the far end sent.
    virtual bool TakesReceived() const { return false; }
    virtual TSendNext Received(TSendLine& /*line*/, std::span<const std::uint8_t> /*bytes*/)
    {
        return TSendNext::More();
    }
    virtual TSendNext Timeout(TSendLine& /*line*/) { return TSendNext::More(); }
    // The user stops: what must still go out (a cancel) is sent.
    virtual void Stop(TSendLine& /*line*/) {}

    // Shown in the status panel while it runs and when it ends; a job
    // without a name (typed keys, a paste) shows nothing unless it fails.
    virtual QString Name() const = 0;
    virtual std::uint64_t Total() const = 0;
    virtual std::uint64_t Done() const = 0;
    // Finished: empty when all went, else why not ("the receiver cancelled").
    virtual QString Failure() const { return QString(); }
};
