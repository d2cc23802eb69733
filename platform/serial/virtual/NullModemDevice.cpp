/*
 * Joins two open ends through one link object shared by the whole process. The device methods hand
 * over to the link, which finds the caller's end by its device pointer while holding the mutex. A
 * write puts marked bytes into the peer's inbox and raises the peer's eventfd; the peer's owner
 * polls that descriptor and reads its own inbox, which makes room for a waiting writer. Open must
 * come first: without an attached end, reads and writes fail with EBADF, while purge, output and
 * break requests are ignored.
 */
#include "platform/serial/virtual/NullModemDevice.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

// The open null-modem ends of the process and what travels between them.
// One lock covers all of it: the ends are few and each operation is short.
class TNullModemLink {
public:
    // The one instance of the process, made at first use.
    static TNullModemLink& Instance()
    {
        static TNullModemLink link;
        return link;
    }

    TSysResult Attach(TNullModemDevice* device, const std::string& partner);
    void Detach(TNullModemDevice* device);
    void Purge(TNullModemDevice* device);
    void SetOutput(TNullModemDevice* device, TOutputLine line, bool on);
    TModemInputs Inputs(TNullModemDevice* device);
    TSysResult Read(TNullModemDevice* device, std::uint8_t* buffer, std::size_t count);
    TSysResult Write(TNullModemDevice* device, const std::uint8_t* buffer, std::size_t count);
    void SendBreak(TNullModemDevice* device);
    bool WaitForRoom(TNullModemDevice* device, int timeoutMs);

private:
    // Encoded bytes an end holds for its event thread; a writer waits once
    // it is full.
    static constexpr std::size_t kInboxBytes = 64 * 1024;

    struct TEnd {
        TNullModemDevice* Device = nullptr;
        std::string Partner; // the port name the end was opened for
        TEnd* Peer = nullptr;
        bool Rts = false;
        bool Dtr = false;
        std::vector<std::uint8_t> Inbox;
        // Index of the first unread byte in Inbox. Read moves it forward instead of erasing the
        // front on each call.
        std::size_t InboxAt = 0;
    };

    TEnd* Find(TNullModemDevice* device);
    static std::size_t Queued(const TEnd& end) { return end.Inbox.size() - end.InboxAt; }
    static void Signal(const TEnd& end);

    std::mutex mutex_;
    // Shared by the writers of all ends, hence notify_all: a woken writer checks its own peer's
    // inbox again.
    std::condition_variable room_;
    // Held by pointer so that the Peer pointers stay valid when the vector grows or closes a gap.
    std::vector<std::unique_ptr<TEnd>> ends_;
};

TNullModemLink::TEnd* TNullModemLink::Find(TNullModemDevice* device)
{
    for (auto& end : ends_) {
        if (end->Device == device)
            return end.get();
    }
    return nullptr;
}

// The caller holds mutex_, so the end cannot be detached, nor its eventfd closed, before this
// write.
void TNullModemLink::Signal(const TEnd& end)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(end.Device->wake_, &one, sizeof one);
}

TSysResult TNullModemLink::Attach(TNullModemDevice* device, const std::string& partner)
{
    std::lock_guard lock(mutex_);
    for (const auto& end : ends_) {
        if (end->Partner == partner)
            return SysFailure(TNullModemDevice::kLinkStep, EBUSY);
    }
    auto end = std::make_unique<TEnd>();
    end->Device = device;
    end->Partner = partner;
    // The names play no part in the pairing: the new end joins the first one in opening order that
    // has no peer. With none free it stays unlinked until a later Attach picks it.
    for (auto& other : ends_) {
        if (!other->Peer) {
            other->Peer = end.get();
            end->Peer = other.get();
            break;
        }
    }
    ends_.push_back(std::move(end));
    return {};
}

void TNullModemLink::Detach(TNullModemDevice* device)
{
    std::lock_guard lock(mutex_);
    TEnd* end = Find(device);
    if (!end)
        return;
    // The peer outlives this end and would otherwise keep a pointer to freed memory.
    if (end->Peer)
        end->Peer->Peer = nullptr;
    std::erase_if(ends_, [end](const std::unique_ptr<TEnd>& e) { return e.get() == end; });
    // A writer waiting for room in this inbox now has no peer, so its wait ends and its next write
    // is dropped as on a loose cable.
    room_.notify_all();
}

void TNullModemLink::Purge(TNullModemDevice* device)
{
    std::lock_guard lock(mutex_);
    if (TEnd* end = Find(device)) {
        // The eventfd may stay raised here; the next Read finds nothing, lowers it and returns
        // EAGAIN.
        end->Inbox.clear();
        end->InboxAt = 0;
        room_.notify_all();
    }
}

// Only stores the state. The peer is not woken and sees the change when it next asks for its
// inputs.
void TNullModemLink::SetOutput(TNullModemDevice* device, TOutputLine line, bool on)
{
    std::lock_guard lock(mutex_);
    if (TEnd* end = Find(device))
        (line == TOutputLine::Rts ? end->Rts : end->Dtr) = on;
}

TModemInputs TNullModemLink::Inputs(TNullModemDevice* device)
{
    std::lock_guard lock(mutex_);
    TEnd* end = Find(device);
    if (!end || !end->Peer)
        return {};
    TModemInputs inputs;
    inputs.Cts = end->Peer->Rts;
    inputs.Dsr = end->Peer->Dtr;
    return inputs;
}

TSysResult TNullModemLink::Read(TNullModemDevice* device, std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(mutex_);
    TEnd* end = Find(device);
    if (!end)
        return SysFailure("read", EBADF);
    // Counts encoded bytes, so a read may stop between the bytes of an FF FF or FF 00 00 sequence
    // and the next one goes on from there.
    const std::size_t n = std::min(count, Queued(*end));
    std::copy_n(end->Inbox.begin() + static_cast<std::ptrdiff_t>(end->InboxAt), n, buffer);
    end->InboxAt += n;
    // Under steady traffic the inbox may never run empty, so the bytes already read are dropped
    // once they reach 64 KiB; otherwise the vector would keep growing.
    if (end->InboxAt >= kInboxBytes) {
        end->Inbox.erase(end->Inbox.begin(), end->Inbox.begin() + static_cast<std::ptrdiff_t>(end->InboxAt));
        end->InboxAt = 0;
    }
    // The eventfd is lowered only when the inbox is empty, so a partial read leaves it readable
    // and the poll fires again. Signal runs under the same lock, so no wake-up is lost in between.
    if (Queued(*end) == 0) {
        end->Inbox.clear();
        end->InboxAt = 0;
        std::uint64_t count_ = 0;
        [[maybe_unused]] const ssize_t drained = ::read(device->wake_, &count_, sizeof count_);
    }
    if (n > 0)
        room_.notify_all();
    if (n == 0)
        return SysFailure("read", EAGAIN);
    return {static_cast<long>(n), 0, "read"};
}

TSysResult TNullModemLink::Write(TNullModemDevice* device, const std::uint8_t* buffer, std::size_t count)
{
    std::lock_guard lock(mutex_);
    TEnd* end = Find(device);
    if (!end)
        return SysFailure("write", EBADF);
    // Nobody at the far end: the bytes leave and are lost, as on a cable.
    if (!end->Peer)
        return {static_cast<long>(count), 0, "write"};
    TEnd& peer = *end->Peer;
    std::size_t taken = 0;
    // Two bytes must fit because FF is stored doubled: at 65534 queued bytes one more is taken, at
    // 65535 none. The result counts the caller's bytes, so 41 FF 42 queues four and returns 3. A
    // short count means the inbox filled up.
    while (taken < count && Queued(peer) + 2 <= kInboxBytes) {
        peer.Inbox.push_back(buffer[taken]);
        if (buffer[taken] == 0xFF)
            peer.Inbox.push_back(0xFF);
        ++taken;
    }
    if (taken == 0)
        return SysFailure("write", EAGAIN);
    Signal(peer);
    return {static_cast<long>(taken), 0, "write"};
}

void TNullModemLink::SendBreak(TNullModemDevice* device)
{
    std::lock_guard lock(mutex_);
    TEnd* end = Find(device);
    if (!end || !end->Peer)
        return;
    // A break is never refused for want of room: it may pass the limit.
    end->Peer->Inbox.insert(end->Peer->Inbox.end(), {0xFF, 0x00, 0x00});
    Signal(*end->Peer);
}

bool TNullModemLink::WaitForRoom(TNullModemDevice* device, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // Uses the same room test as Write. A closed or unlinked end counts as ready, since Write then
    // returns at once. The mutex is released while waiting, so the peer can read; the end is
    // looked up afresh each time because it may have gone.
    return room_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        TEnd* end = Find(device);
        return !end || !end->Peer || Queued(*end->Peer) + 2 <= kInboxBytes;
    });
}

TNullModemDevice::TNullModemDevice()
    : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

TNullModemDevice::~TNullModemDevice()
{
    // Detaching comes first, so that no peer can signal the descriptor once it is closed.
    Close();
    if (wake_ >= 0)
        ::close(wake_);
}

TSysResult TNullModemDevice::Open(const std::string& path)
{
    Close();
    if (wake_ < 0)
        return SysFailure("eventfd", EMFILE);
    // For "null-modem:COM8" the 11 prefix characters are cut and "COM8" remains. The min keeps
    // substr from throwing on a path shorter than the prefix, which the next check refuses.
    const std::string partner = path.substr(std::min(path.size(), sizeof kPrefix - 1));
    if (path.rfind(kPrefix, 0) != 0 || partner.empty())
        return SysFailure(kLinkStep, EINVAL);
    return TNullModemLink::Instance().Attach(this, partner);
}

void TNullModemDevice::Close()
{
    TNullModemLink::Instance().Detach(this);
    std::uint64_t count = 0;
    // Drained after Detach, when no peer can raise it any more, so a reopened end does not start
    // with an old wake-up.
    [[maybe_unused]] const ssize_t drained = ::read(wake_, &count, sizeof count);
}

// The cable carries any rate; mismatched settings are not simulated.
TSysResult TNullModemDevice::Apply(const TRawLine& line, TRateReadBack& rate)
{
    rate = {line.Speed, line.Speed};
    return {};
}

TSysResult TNullModemDevice::Purge()
{
    TNullModemLink::Instance().Purge(this);
    return {};
}

TSysResult TNullModemDevice::SetOutput(TOutputLine line, bool on)
{
    TNullModemLink::Instance().SetOutput(this, line, on);
    return {};
}

TSysResult TNullModemDevice::ReadInputs(TModemInputs& inputs)
{
    inputs = TNullModemLink::Instance().Inputs(this);
    return {};
}

TSysResult TNullModemDevice::Read(std::uint8_t* buffer, std::size_t count)
{
    return TNullModemLink::Instance().Read(this, buffer, count);
}

TSysResult TNullModemDevice::Write(const std::uint8_t* buffer, std::size_t count)
{
    return TNullModemLink::Instance().Write(this, buffer, count);
}

TSysResult TNullModemDevice::WaitWritable(int timeoutMs)
{
    return {TNullModemLink::Instance().WaitForRoom(this, timeoutMs) ? 1 : 0, 0, "poll"};
}

TSysResult TNullModemDevice::SetBreak(bool on)
{
    // The whole break travels as one mark when it is switched on; switching it off sends nothing.
    if (on)
        TNullModemLink::Instance().SendBreak(this);
    return {};
}
