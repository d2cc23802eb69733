/*
 * Serves one TCP client at a time from its own thread, parsing Telnet with Com Port
 * subnegotiations and answering as the given behaviour says. The test's calls leave pieces, a drop
 * request or the stop flag under mutex_, then write to the eventfd wake_ that the thread polls
 * beside its socket. Run accepts a client and hands it to Serve, which passes received bytes to
 * Parse; Parse records data and commands and lets Answer build the replies. The behaviour is fixed
 * before the thread starts, so it is read without regard to the lock.
 */
#include "tests/support/ScriptedRfc2217Server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;
constexpr std::uint8_t COM_PORT = 44;
// States of Parse: plain data, after IAC, after a verb, inside a subnegotiation, and after IAC
// inside one.
enum { kData, kIac, kVerb, kSb, kSbIac };

void SendAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the whole test process.
        const ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

}

TScriptedRfc2217Server::TScriptedRfc2217Server(const char* host)
    : TScriptedRfc2217Server(host, TBehaviour{})
{
}

TScriptedRfc2217Server::TScriptedRfc2217Server(const char* host, TBehaviour behaviour)
    : behaviour_(std::move(behaviour))
{
    // A colon occurs only in an IPv6 address, so it picks the address family.
    v6_ = std::string(host).find(':') != std::string::npos;
    listen_ = ::socket(v6_ ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0)
        return;
    sockaddr_storage storage {};
    socklen_t size = 0;
    if (v6_) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, host, &a->sin6_addr);
        size = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        ::inet_pton(AF_INET, host, &a->sin_addr);
        size = sizeof *a;
    }
    // The port in the zeroed address is 0, which lets the kernel choose a free one; getsockname
    // then tells which.
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(listen_, 4) != 0)
        return;
    if (::getsockname(listen_, reinterpret_cast<sockaddr*>(&storage), &size) != 0)
        return;
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0)
        return;
    port_ = ntohs(v6_ ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // Started last, so the thread finds the sockets, the port and the behaviour in their final
    // state.
    thread_ = std::thread([this] { Run(); });
}

TScriptedRfc2217Server::~TScriptedRfc2217Server()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        // Wakes the poll in Run or in Serve, whichever the thread is waiting in.
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listen_, wake_})
        if (fd >= 0)
            ::close(fd);
}

std::string TScriptedRfc2217Server::Url() const
{
    return std::string("rfc2217://") + (v6_ ? "[::1]" : "127.0.0.1") + ":" + std::to_string(port_);
}

void TScriptedRfc2217Server::SendSegments(const std::vector<Bytes>& pieces)
{
    {
        std::lock_guard lock(mutex_);
        outbox_.insert(outbox_.end(), pieces.begin(), pieces.end());
    }
    // Several writes before the thread reads add up to a single wake-up, which is enough because
    // the outbox is taken whole.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void TScriptedRfc2217Server::NotifyModemState(std::uint8_t state)
{
    Bytes b{IAC, SB, COM_PORT, 107, state};
    // Within a subnegotiation a 255 must be doubled, or the client would take it for the start of
    // IAC SE. State 255 goes out as 255 250 44 107 255 255 255 240.
    if (state == IAC)
        b.push_back(IAC);
    b.insert(b.end(), {IAC, SE});
    Send(b);
}

void TScriptedRfc2217Server::NotifyLineState(std::uint8_t state) { Send({IAC, SB, COM_PORT, 106, state, IAC, SE}); }

void TScriptedRfc2217Server::Drop(bool reset)
{
    {
        std::lock_guard lock(mutex_);
        drop_ = reset ? 2 : 1;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

TScriptedRfc2217Server::Bytes TScriptedRfc2217Server::Data()
{
    std::lock_guard lock(mutex_);
    return data_;
}

std::vector<TScriptedRfc2217Server::TCommand> TScriptedRfc2217Server::Commands()
{
    std::lock_guard lock(mutex_);
    return commands_;
}

TScriptedRfc2217Server::Bytes TScriptedRfc2217Server::Last(std::uint8_t code)
{
    std::lock_guard lock(mutex_);
    // Searched from the newest command back.
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it)
        if (it->Code == code)
            return it->Value;
    return {};
}

bool TScriptedRfc2217Server::Connected()
{
    std::lock_guard lock(mutex_);
    return connected_;
}

void TScriptedRfc2217Server::Run()
{
    for (;;) {
        struct pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents) {
            std::uint64_t n = 0;
            // Resets the counter; left unread, it would make every later poll return at once.
            [[maybe_unused]] const ssize_t r = ::read(wake_, &n, sizeof n);
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        if (!fds[0].revents)
            continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Blocks until this connection ends; further clients wait in the listen backlog meanwhile.
        Serve(fd);
        // Serve may already have consumed the destructor's wake-up, so stop_ is checked here too.
        // Without it the next poll could wait forever and the join would hang.
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
    }
}

void TScriptedRfc2217Server::Serve(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
        std::lock_guard lock(mutex_);
        connected_ = true;
        // Parsing starts afresh for each client, while data_ and commands_ go on collecting across
        // connections.
        state_ = kData;
        answeredOptions_.clear();
    }
    for (;;) {
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents) {
            std::uint64_t n = 0;
            [[maybe_unused]] const ssize_t r = ::read(wake_, &n, sizeof n);
            std::vector<Bytes> pieces;
            int drop = 0;
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    break;
                // Taken under the lock but sent after it is released, so the test's calls do not
                // wait through the sends and pauses.
                pieces.swap(outbox_);
                drop = drop_;
                drop_ = 0;
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // The pause, along with TCP_NODELAY, lets each piece leave before the next is
                // written, so they are not merged on the sending side.
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                SendAll(fd, pieces[i].data(), pieces[i].size());
            }
            // Checked after the pieces are sent, so what was queued before Drop still goes out
            // first.
            if (drop == 2) {
                // Lingering for zero seconds makes close send a reset instead of an orderly end.
                const linger hard{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            if (drop != 0)
                break;
        }
        if (fds[0].revents) {
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // 0 means the client closed its side, a negative count that the connection failed.
            if (n <= 0)
                break;
            Bytes reply;
            {
                // The replies are only gathered under the lock; sending them could block.
                std::lock_guard lock(mutex_);
                Parse(buffer, static_cast<std::size_t>(n), reply);
                    }
            SendAll(fd, reply.data(), reply.size());
        }
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    connected_ = false;
}

void TScriptedRfc2217Server::Parse(const std::uint8_t* bytes, std::size_t count, Bytes& reply)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        // The state outlives the call, so a command split over several reads is put together all
        // the same.
        switch (state_) {
        case kData:
            if (b == IAC)
                state_ = kIac;
            else
                data_.push_back(b);
            break;
        case kIac:
            if (b == IAC) {
                data_.push_back(b);
                state_ = kData;
            } else if (b == SB) {
                sb_.clear();
                state_ = kSb;
            } else if (b >= WILL) {
                // 251 to 254 are the four verbs; the option follows in the next byte, perhaps in a
                // later read.
                verb_ = b;
                state_ = kVerb;
            } else {
                // Other two-byte commands are dropped and leave no trace in the data.
                state_ = kData;
            }
            break;
        case kVerb:
            state_ = kData;
            // The insert fails for a verb and option already seen on this connection, so a
            // repeated request gets no second answer and negotiation cannot loop. WILL 44 is
            // stored as 251 * 256 + 44 = 64300.
            if (!behaviour_.AnswerNegotiation || behaviour_.Ignore.count(b)
                || !answeredOptions_.insert(verb_ * 256 + b).second)
                break;
            if (verb_ == WILL || verb_ == DO) {
                const bool refuse = behaviour_.Refuse.count(b) > 0;
                // WILL is answered with DO or DONT, and DO with WILL or WONT.
                const std::uint8_t answer = verb_ == WILL ? (refuse ? DONT : DO) : (refuse ? WONT : WILL);
                reply.insert(reply.end(), {IAC, answer, b});
            }
            break;
        case kSb:
            if (b == IAC)
                state_ = kSbIac;
            else
                sb_.push_back(b);
            break;
        case kSbIac:
            if (b == SE) {
                state_ = kData;
                // The option and the command byte come first, the value after them. 44 1 0 0 37
                // 128 is command 1 with the four-byte value 9600.
                if (sb_.size() >= 2 && sb_[0] == COM_PORT) {
                    TCommand command{sb_[1], Bytes(sb_.begin() + 2, sb_.end())};
                    commands_.push_back(command);
                    Answer(command, reply);
                }
            } else {
                // A doubled IAC ends up here and puts a single 255 into the value.
                sb_.push_back(b);
                state_ = kSb;
            }
            break;
        }
    }
}

void TScriptedRfc2217Server::Answer(const TCommand& command, Bytes& reply)
{
    constexpr std::uint8_t kPurgeData = 12;
    const bool setting = command.Code >= 1 && command.Code <= 5;
    // Other commands have been recorded by Parse already and get no reply.
    if ((!setting && command.Code != kPurgeData) || behaviour_.Unanswered.count(command.Code))
        return;
    if (command.Code == kPurgeData) {
        // Goes out as plain data ahead of the subnegotiation, hence with IAC doubled.
        for (std::uint8_t b : behaviour_.BeforePurgeAnswer) {
            reply.push_back(b);
            if (b == IAC)
                reply.push_back(IAC);
        }
    }
    Bytes value = command.Value;
    if (command.Code == 1 && value.size() == 4) {
        const std::uint32_t asked = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16)
                                    | (std::uint32_t{value[2]} << 8) | value[3];
        // Only a rate listed in Rates is changed. With 9600 mapped to 115200, the value becomes 0
        // 1 194 0, high byte first.
        if (auto it = behaviour_.Rates.find(asked); it != behaviour_.Rates.end()) {
            const std::uint32_t v = it->second;
            value = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
        }
    }
    // Comes after Rates and so wins over it. The rate takes four bytes, the other commands one.
    if (auto it = behaviour_.Answer.find(command.Code); it != behaviour_.Answer.end()) {
        const std::uint32_t v = it->second;
        value = command.Code == 1 ? Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                                          std::uint8_t(v)}
                                  : Bytes{std::uint8_t(v)};
    }
    // A reply carries the command's code plus 100: command 1 is answered as 101.
    reply.insert(reply.end(), {IAC, SB, COM_PORT, static_cast<std::uint8_t>(command.Code + 100)});
    for (std::uint8_t b : value) {
        reply.push_back(b);
        if (b == IAC)
            reply.push_back(IAC);
    }
    reply.insert(reply.end(), {IAC, SE});
}
