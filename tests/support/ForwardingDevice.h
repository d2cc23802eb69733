#pragma once
// A device for tests that forwards every operation to another one (a
// simulated device, a terminal device) and logs what the port asked of the
// output lines, in call order. It counts its opens, and a fault set on it is
// raised from Open and SetOutput: a failure that is not the port's own error
// (a resource running out, say).
//
// Threads: as TComDevice; the log, the count and the fault belong to the
// thread that owns the port.
#include "platform/serial/ComDevice.h"

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// One SetOutput call.
struct TOutputChange {
    TOutputLine Line;
    bool On;
    friend bool operator==(const TOutputChange&, const TOutputChange&) = default;
};

inline void PrintTo(const TOutputChange& change, std::ostream* out)
{
    *out << (change.Line == TOutputLine::Rts ? "RTS " : "DTR ") << (change.On ? "on" : "off");
}

class TForwardingDevice final : public TComDevice {
public:
    TForwardingDevice(std::unique_ptr<TComDevice> target, std::vector<TOutputChange>& log)
        : target_(std::move(target))
        , log_(log)
    {
    }

    TComDevice& Target() { return *target_; }
    int Opens() const { return opens_; }
    void SetFault(std::function<void()> raise) { fault_ = std::move(raise); }

    TSysResult Open(const std::string& path) override
    {
        ++opens_;
        if (fault_)
            fault_();
        return target_->Open(path);
    }
    void Close() override { target_->Close(); }
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override { return target_->Apply(line, rate); }
    TSysResult Purge() override { return target_->Purge(); }
    TSysResult SetOutput(TOutputLine line, bool on) override
    {
        log_.push_back({line, on});
        if (fault_)
            fault_();
        return target_->SetOutput(line, on);
    }
    TSysResult ReadInputs(TModemInputs& inputs) override { return target_->ReadInputs(inputs); }
    int PollHandle() const override { return target_->PollHandle(); }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override { return target_->Read(buffer, count); }
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override
    {
        return target_->Write(buffer, count);
    }
    TSysResult WaitWritable(int timeoutMs) override { return target_->WaitWritable(timeoutMs); }
    TDeviceHolder Holder() const override { return target_->Holder(); }
    TReadForm ReadForm() const override { return target_->ReadForm(); }
    TSysResult ReadCounters(TLineCounters& counters) override { return target_->ReadCounters(counters); }
    std::string FarEnd() const override { return target_->FarEnd(); }
    TSysResult RequestLowLatency() override { return target_->RequestLowLatency(); }
    TSysResult SetRs485(const TRs485Settings& settings) override { return target_->SetRs485(settings); }
    TSysResult SetBreak(bool on) override { return target_->SetBreak(on); }

private:
    std::unique_ptr<TComDevice> target_;
    std::vector<TOutputChange>& log_;
    int opens_ = 0;
    std::function<void()> fault_;
};
