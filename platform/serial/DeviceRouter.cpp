/*
 * Picks a device from the form of the path at each Open and passes later calls on to it. The
 * router owns that device and keeps it even when its Open fails, until the next Open replaces it.
 * Before the first Open, forwarded calls land on a stub that fails them.
 */
#include "platform/serial/DeviceRouter.h"

namespace {

// Stands in before the first Open: every operation fails as on a closed
// descriptor.
class TNoDevice final : public TComDevice {
public:
    TSysResult Open(const std::string&) override { return SysFailure("open", ENODEV); }
    void Close() override {}
    TSysResult Apply(const TRawLine&, TRateReadBack&) override { return Closed("tcsetattr"); }
    TSysResult Purge() override { return Closed("tcflush"); }
    TSysResult SetOutput(TOutputLine, bool) override { return Closed("ioctl"); }
    TSysResult ReadInputs(TModemInputs&) override { return Closed("ioctl"); }
    int PollHandle() const override { return -1; }
    TSysResult Read(std::uint8_t*, std::size_t) override { return Closed("read"); }
    TSysResult Write(const std::uint8_t*, std::size_t) override { return Closed("write"); }
    TSysResult WaitWritable(int) override { return Closed("poll"); }

private:
    static TSysResult Closed(const char* call) { return SysFailure(call, EBADF); }
};

}

TDeviceRouter::TDeviceRouter(std::vector<TKind> kinds, TFactory fallback)
    : kinds_(std::move(kinds))
    , fallback_(std::move(fallback))
{
}

TDeviceRouter::~TDeviceRouter() = default;

// The stub holds no state, so all routers can share one, and the forwarding methods need no null
// check of their own.
TComDevice& TDeviceRouter::Backend() const
{
    static TNoDevice none;
    return active_ ? *active_ : none;
}

TSysResult TDeviceRouter::Open(const std::string& path)
{
    const TFactory* make = &fallback_;
    // The first match wins, so where one prefix starts another, the longer one must come earlier
    // in the list.
    for (const TKind& kind : kinds_) {
        if (path.compare(0, kind.Prefix.size(), kind.Prefix) == 0) {
            make = &kind.Make;
            break;
        }
    }
    active_ = (*make)();
    return active_->Open(path);
}

void TDeviceRouter::Close()
{
    if (active_)
        active_->Close();
}
