#pragma once
// A simulated serial device for tests: what arrives on the line is injected
// by the test (data, breaks, CTS and DSR changes, a hang-up), what the port
// writes is recorded, and writes can be held back to make them time out.
// Received bytes pass through a socket pair encoded as the terminal line
// discipline encodes them with PARMRK, so the port decodes them on the same
// path as a real device.
//
// Threads: the test's controls may be called from any thread; the TComDevice
// operations follow that interface's contract.
#include "platform/serial/ComDevice.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class TSimulatedDevice final : public TComDevice {
public:
    TSimulatedDevice();
    ~TSimulatedDevice() override;

    // Test controls.
    void Receive(const std::vector<std::uint8_t>& bytes);
    void ReceiveBreak();
    void SetInputs(TModemInputs inputs);
    void SetHasModemLines(bool has);
    // Whether ReadCounters works (off at first). SetInputs counts the
    // changes it makes; CountChanges adds changes too fast to see in the
    // levels (a pulse is two).
    void SetHasCounters(bool has);
    void CountChanges(const TLineCounters& more);
    void SetAcceptWrites(bool accept);
    void SetOpenError(int error);
    void SetApplyError(int error);
    // What the driver makes of a rate asked for, given the one it runs (0
    // before the first apply): by default the rate asked.
    using TRateMaker = std::function<std::uint32_t(std::uint32_t asked, std::uint32_t running)>;
    void SetRateMaker(TRateMaker maker);
    // Whether the driver has a low-latency mode (0: yes) or which errno its
    // TIOCSSERIAL gives, and whether the port asked for it since the open.
    void SetLowLatencyError(int error);
    bool LowLatency() const;
    // Whether the driver has an RS-485 mode (0: yes) or which errno its
    // TIOCSRS485 gives, and the settings the port set since the open.
    void SetRs485Error(int error);
    std::optional<TRs485Settings> Rs485() const;
    // The rate the simulated line runs (0 before the first apply).
    std::uint32_t RunningRate() const;
    void HangUp();

    std::vector<std::uint8_t> Sent() const;
    bool Output(TOutputLine line) const;
    // Whether the port holds the line in break now, how many breaks it has
    // started, and how long it held the last one that ended.
    bool BreakOn() const;
    int BreaksSent() const;
    std::chrono::steady_clock::duration LastBreakHeld() const;
    TRawLine Applied() const;
    // How many times the port applied settings, refused ones included.
    int ApplyCount() const;
    std::string OpenedPath() const;
    bool IsOpen() const;
    // How often the port read the input lines and the change counts (its
    // event thread samples both about every 20 ms, in one turn of its loop:
    // two more input reads than seen before are a whole turn since), and how
    // many received bytes wait on the wire, not read by the port yet.
    int InputReads() const;
    int CounterReads() const;
    std::size_t UnreadBytes() const;

    // TComDevice.
    TSysResult Open(const std::string& path) override;
    void Close() override;
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override;
    TSysResult Purge() override { return {}; }
    TSysResult SetOutput(TOutputLine line, bool on) override;
    TSysResult ReadInputs(TModemInputs& inputs) override;
    int PollHandle() const override;
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override;
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override;
    TSysResult WaitWritable(int timeoutMs) override;
    TSysResult SetBreak(bool on) override;
    TSysResult ReadCounters(TLineCounters& counters) override;
    TSysResult RequestLowLatency() override;
    TSysResult SetRs485(const TRs485Settings& settings) override;

private:
    void WriteWire(const std::vector<std::uint8_t>& encoded);

    mutable std::mutex mutex_;
    std::mutex wireMutex_; // serialises writes to the wire and the hang-up; taken before mutex_
    std::condition_variable writable_;
    int portEnd_ = -1;
    int wireEnd_ = -1;
    bool open_ = false;
    bool hasLines_ = true;
    bool acceptWrites_ = true;
    int openError_ = 0;
    int applyError_ = 0;
    TModemInputs inputs_;
    bool hasCounters_ = false;
    TLineCounters counters_;
    int inputReads_ = 0;
    int counterReads_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool breakOn_ = false;
    int breaksSent_ = 0;
    std::chrono::steady_clock::time_point breakStart_;
    std::chrono::steady_clock::duration lastBreakHeld_{};
    TRawLine applied_;
    TRateMaker rateMaker_;
    int lowLatencyError_ = 0;
    bool lowLatency_ = false;
    int rs485Error_ = 0;
    std::optional<TRs485Settings> rs485_;
    std::uint32_t running_ = 0;
    int applyCount_ = 0;
    std::string path_;
    std::vector<std::uint8_t> sent_;
};
