#pragma once
// A raw TCP byte stream as a port: "tcp://host:port". Every byte goes both
// ways as it is; there is no line control, so line settings are accepted and
// have no effect, and the device has no modem lines (like a pseudo-terminal:
// ReadInputs and SetOutput give ENOTTY) and cannot send a break. The server
// closing or resetting the connection ends the device: Read and Write then
// give TNetSocket::kConnectionStep with EPIPE or ECONNRESET.
//
// Threads and errors: as TComDevice. Open fails with EINVAL ("port
// address") for a malformed path, else as TNetSocket::Connect.
#include "platform/serial/ComDevice.h"
#include "platform/serial/net/NetSocket.h"

#include <chrono>

class TTcpDevice final : public TComDevice {
public:
    explicit TTcpDevice(std::chrono::milliseconds connectTimeout = std::chrono::seconds(4));

    TSysResult Open(const std::string& path) override;
    void Close() override { socket_.Close(); }
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override
    {
        rate = {line.Speed, line.Speed};
        return {};
    }
    TSysResult Purge() override;
    TSysResult SetOutput(TOutputLine, bool) override { return SysFailure("ioctl", ENOTTY); }
    TSysResult ReadInputs(TModemInputs&) override { return SysFailure("ioctl", ENOTTY); }
    int PollHandle() const override { return socket_.Handle(); }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override
    {
        return TNetSocket::Ended(socket_.Receive(buffer, count));
    }
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override
    {
        const TSysResult r = socket_.Send(buffer, count);
        return r.Ok() ? r : TNetSocket::Ended(r);
    }
    TSysResult WaitWritable(int timeoutMs) override { return socket_.WaitWritable(timeoutMs); }
    TReadForm ReadForm() const override { return TReadForm::Raw; }

private:
    std::chrono::milliseconds connectTimeout_;
    TNetSocket socket_;
};
