#pragma once
// The option negotiation of an RFC 2217 client. It asks for the Com Port
// option on its side (WILL, which the server answers with DO), binary
// transmission in both directions and suppress-go-ahead in both directions,
// and refuses every other option either side offers. A request is answered
// once; an option's agreement is not answered again (RFC 1143's rules
// without the queue), so negotiation cannot loop.
//
// Agreed once the server has taken Com Port and binary both ways; SGA may
// be refused. Refused when the server turns down Com Port or binary.
//
// Threads: one owner; pure apart from its state.
#include <cstdint>
#include <vector>

class TTelnetOptions {
public:
    enum class TStatus { Pending, Agreed, Refused };

    // What the client sends first.
    std::vector<std::uint8_t> Start();
    // Handles one WILL, WONT, DO or DONT of the server; appends the answer
    // (if one is due) to reply.
    void Receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& reply);

    TStatus Status() const;
    // The option the server refused, when Refused.
    std::uint8_t RefusedOption() const { return refusedOption_; }

private:
    enum class TSide { No, Requested, Yes };
    struct TOption {
        std::uint8_t Code;
        bool Required;
        TSide Ours = TSide::No;   // we WILL
        TSide Theirs = TSide::No; // they WILL
        bool WantTheirs;          // we ask them to WILL it too
    };

    TOption* Find(std::uint8_t option);
    void Refuse(const TOption& option);

    std::vector<TOption> options_;
    bool refused_ = false;
    std::uint8_t refusedOption_ = 0;
};
