#pragma once
// A device that stands for every kind of port the program can open. At Open
// it picks a backend by the form of the path: the first kind whose prefix
// starts the path (a scheme such as "tcp://"), or the fallback (the termios
// device) for any other path. Every operation then goes to that backend until
// the next Open. Holder still reports on the backend of a failed Open.
//
// Threads and errors: as TComDevice; the backend changes only in Open, which
// runs while no event thread does.
#include "platform/serial/ComDevice.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDeviceRouter final : public TComDevice {
public:
    using TFactory = std::function<std::unique_ptr<TComDevice>()>;
    struct TKind {
        std::string Prefix;
        TFactory Make;
    };

    TDeviceRouter(std::vector<TKind> kinds, TFactory fallback);
    ~TDeviceRouter() override;

    // The backend of the last Open; null before the first.
    TComDevice* Active() const { return active_.get(); }

    TSysResult Open(const std::string& path) override;
    void Close() override;
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override { return Backend().Apply(line, rate); }
    TSysResult Purge() override { return Backend().Purge(); }
    TSysResult SetOutput(TOutputLine line, bool on) override { return Backend().SetOutput(line, on); }
    TSysResult ReadInputs(TModemInputs& inputs) override { return Backend().ReadInputs(inputs); }
    int PollHandle() const override { return active_ ? active_->PollHandle() : -1; }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override { return Backend().Read(buffer, count); }
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override
    {
        return Backend().Write(buffer, count);
    }
    TSysResult WaitWritable(int timeoutMs) override { return Backend().WaitWritable(timeoutMs); }
    TDeviceHolder Holder() const override { return active_ ? active_->Holder() : TDeviceHolder{}; }
    TReadForm ReadForm() const override { return active_ ? active_->ReadForm() : TReadForm::Marked; }
    TSysResult ReadCounters(TLineCounters& counters) override { return Backend().ReadCounters(counters); }
    TSysResult SetBreak(bool on) override { return Backend().SetBreak(on); }
    TSysResult RequestLowLatency() override { return Backend().RequestLowLatency(); }
    TSysResult SetRs485(const TRs485Settings& settings) override { return Backend().SetRs485(settings); }
    std::string FarEnd() const override { return active_ ? active_->FarEnd() : std::string(); }

private:
    TComDevice& Backend() const;

    std::vector<TKind> kinds_;
    TFactory fallback_;
    std::unique_ptr<TComDevice> active_;
};
