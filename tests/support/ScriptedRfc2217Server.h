#pragma once
// A small RFC 2217 server of the tests' own, on 127.0.0.1 or ::1 and a free
// port, for what a pseudo-terminal behind a real server cannot show: modem
// and line state notifications, refusals, silence, and commands split across
// TCP segments. It takes one client at a time. By default it agrees to every
// option the client asks for and answers every setting and PURGE-DATA with
// the value asked; a behaviour set before the client connects changes that. It records the
// data bytes the client sends (IAC undoubled) and every Com Port command.
// Its parser is written apart from the program's, so the two do not share a
// fault.
//
// Threads: its own thread serves the connection; every method may be called
// from the test's thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TScriptedRfc2217Server {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct TBehaviour {
        bool AnswerNegotiation = true;      // false: accept and say nothing
        std::set<std::uint8_t> Refuse;      // options answered with DONT or WONT
        std::set<std::uint8_t> Ignore;      // options left without answer
        std::set<std::uint8_t> Unanswered;  // SET-... commands left without answer
        std::map<std::uint8_t, std::uint32_t> Answer;   // SET-... commands answered with another value
        // SET-BAUDRATE values answered with another rate, as a device that
        // rounds it or keeps its own; 0 is the question for the rate it runs.
        std::map<std::uint32_t, std::uint32_t> Rates;
        Bytes BeforePurgeAnswer;   // data sent on PURGE-DATA ahead of its answer, as a device had queued it
    };
    // One Com Port command the client sent: the command byte and its value.
    struct TCommand {
        std::uint8_t Code = 0;
        Bytes Value;
        friend bool operator==(const TCommand&, const TCommand&) = default;
    };

    explicit TScriptedRfc2217Server(const char* host = "127.0.0.1");
    TScriptedRfc2217Server(const char* host, TBehaviour behaviour);
    ~TScriptedRfc2217Server();
    TScriptedRfc2217Server(const TScriptedRfc2217Server&) = delete;
    TScriptedRfc2217Server& operator=(const TScriptedRfc2217Server&) = delete;

    bool Ok() const { return port_ > 0; }
    int Port() const { return port_; }
    // "rfc2217://127.0.0.1:port" or "rfc2217://[::1]:port".
    std::string Url() const;

    // Sends bytes to the client as they are, each piece in a TCP segment of
    // its own (a short pause between them).
    void SendSegments(const std::vector<Bytes>& pieces);
    void Send(const Bytes& bytes) { SendSegments({bytes}); }
    // NOTIFY-MODEMSTATE and NOTIFY-LINESTATE.
    void NotifyModemState(std::uint8_t state);
    void NotifyLineState(std::uint8_t state);
    // Ends the connection: with a reset (RST) or an orderly close.
    void Drop(bool reset);

    Bytes Data();
    std::vector<TCommand> Commands();
    // The value of the last command with that code; empty when none came.
    Bytes Last(std::uint8_t code);
    bool Connected();

private:
    void Run();
    void Serve(int fd);
    void Parse(const std::uint8_t* bytes, std::size_t count, Bytes& reply);
    void Answer(const TCommand& command, Bytes& reply);

    TBehaviour behaviour_;
    int listen_ = -1;
    int wake_ = -1;
    int port_ = 0;
    bool v6_ = false;
    std::thread thread_;

    std::mutex mutex_;
    bool stop_ = false;
    bool connected_ = false;
    std::vector<Bytes> outbox_;   // pieces to send
    int drop_ = 0;                // 1 close, 2 reset
    Bytes data_;
    std::vector<TCommand> commands_;
    std::set<int> answeredOptions_;   // verb * 256 + option

    // Parser state (server thread).
    int state_ = 0;
    std::uint8_t verb_ = 0;
    Bytes sb_;
};
