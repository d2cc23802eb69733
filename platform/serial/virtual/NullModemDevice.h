#pragma once
// One end of a null-modem cable inside the program: the port named
// "null-modem:COM8" links to the other open null-modem end (the one mapped
// as "null-modem:COM7", say). What one end writes the other reads; a break
// sent on one end arrives at the other as a break; RTS drives the other's
// CTS and DTR the other's DSR. Line settings are accepted as they come:
// mismatched settings are not simulated. An end with no partner open is a
// cable with nothing at its far end: writes go nowhere, CTS and DSR are off.
// Two ends naming the same partner cannot both be open (EBUSY).
//
// Received bytes are kept in the marked form (a data byte FF as FF FF, a
// break as FF 00 00), so breaks travel with the data in order.
//
// Threads: as TComDevice. Both ends share one lock; the writer waits for
// room in its partner's inbox, which the partner's event thread makes.
#include "platform/serial/ComDevice.h"

#include <string>

class TNullModemLink;

class TNullModemDevice final : public TComDevice {
public:
    static constexpr char kPrefix[] = "null-modem:";
    // Failing step (DeviceKind.h): EINVAL, the path names no partner; EBUSY,
    // an open end names the same partner.
    static constexpr char kLinkStep[] = "null-modem";

    TNullModemDevice();
    ~TNullModemDevice() override;

    TSysResult Open(const std::string& path) override;
    void Close() override;
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override;
    TSysResult Purge() override;
    TSysResult SetOutput(TOutputLine line, bool on) override;
    TSysResult ReadInputs(TModemInputs& inputs) override;
    int PollHandle() const override { return wake_; }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override;
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override;
    TSysResult WaitWritable(int timeoutMs) override;
    TReadForm ReadForm() const override { return TReadForm::Marked; }
    TSysResult SetBreak(bool on) override;

private:
    friend class TNullModemLink;

    int wake_ = -1; // eventfd: readable while the inbox holds bytes
};
