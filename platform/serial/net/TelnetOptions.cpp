/*
 * Negotiates the Telnet options without doing any I/O. Start resets the state and returns the
 * opening requests, Receive takes the server's verbs one at a time and appends the replies due,
 * and Status sums up the result. Each side of an option is tracked as No, Requested or Yes; a
 * tracked side that is already as the server says gets no reply, which keeps the two ends from
 * answering each other endlessly.
 */
#include "platform/serial/net/TelnetOptions.h"

#include "platform/serial/net/TelnetCodec.h"

namespace {

void Append(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option)
{
    const std::vector<std::uint8_t> bytes = TelnetNegotiation(verb, option);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}

std::vector<std::uint8_t> TTelnetOptions::Start()
{
    // Com Port is requested for our side only, the other two for both, so the opening is WILL 44,
    // WILL 0, DO 0, WILL 3, DO 3: 15 bytes.
    options_ = {
        {Telnet::OptComPort, true, TSide::No, TSide::No, false},
        {Telnet::OptBinary, true, TSide::No, TSide::No, true},
        {Telnet::OptSga, false, TSide::No, TSide::No, true},
    };
    refused_ = false;
    std::vector<std::uint8_t> out;
    for (TOption& o : options_) {
        o.Ours = TSide::Requested;
        Append(out, Telnet::Will, o.Code);
        if (o.WantTheirs) {
            o.Theirs = TSide::Requested;
            Append(out, Telnet::Do, o.Code);
        }
    }
    return out;
}

TTelnetOptions::TOption* TTelnetOptions::Find(std::uint8_t option)
{
    for (TOption& o : options_)
        if (o.Code == option)
            return &o;
    return nullptr;
}

// Only the first refusal of a required option is kept; losing an optional one changes nothing
// here.
void TTelnetOptions::Refuse(const TOption& option)
{
    if (!option.Required || refused_)
        return;
    refused_ = true;
    refusedOption_ = option.Code;
}

void TTelnetOptions::Receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& reply)
{
    TOption* o = Find(option);
    switch (verb) {
    case Telnet::Do: // they ask us to use the option, or agree that we do
        if (!o) {
            Append(reply, Telnet::Wont, option);
        } else if (o->Ours != TSide::Yes) {
            // When our WILL is outstanding, this DO is its answer and needs no reply; from No it
            // is the server's own request and gets a WILL.
            if (o->Ours == TSide::No)
                Append(reply, Telnet::Will, option);
            o->Ours = TSide::Yes;
        }
        break;
    case Telnet::Dont:
        if (!o)
            break;
        if (o->Ours == TSide::Yes)
            Append(reply, Telnet::Wont, option);
        // Reads the old state, so it must come before the assignment below. Withdrawing an option
        // already agreed counts as a refusal, as declining the request does.
        if (o->Ours != TSide::No)
            Refuse(*o);
        o->Ours = TSide::No;
        break;
    case Telnet::Will: // they offer the option, or agree to our request
        if (!o || !o->WantTheirs) {
            Append(reply, Telnet::Dont, option);
        } else if (o->Theirs != TSide::Yes) {
            if (o->Theirs == TSide::No)
                Append(reply, Telnet::Do, option);
            o->Theirs = TSide::Yes;
        }
        break;
    case Telnet::Wont:
        if (!o || !o->WantTheirs)
            break;
        if (o->Theirs == TSide::Yes)
            Append(reply, Telnet::Dont, option);
        if (o->Theirs != TSide::No)
            Refuse(*o);
        o->Theirs = TSide::No;
        break;
    default:
        break;
    }
}

TTelnetOptions::TStatus TTelnetOptions::Status() const
{
    // Checked first, so that a refusal shows even while other options are still unanswered.
    if (refused_)
        return TStatus::Refused;
    for (const TOption& o : options_) {
        const bool oursOpen = o.Ours == TSide::Requested;
        const bool theirsOpen = o.WantTheirs && o.Theirs == TSide::Requested;
        if (oursOpen || theirsOpen)
            return TStatus::Pending;
        if (o.Required && (o.Ours != TSide::Yes || (o.WantTheirs && o.Theirs != TSide::Yes)))
            return TStatus::Refused;
    }
    // An optional option that was declined does not prevent Agreed, but an empty list, with
    // nothing requested yet, stays Pending.
    return options_.empty() ? TStatus::Pending : TStatus::Agreed;
}
