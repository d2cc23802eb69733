#include "platform/serial/net/Rfc2217Kind.h"

#include "platform/serial/net/NetPortTexts.h"
#include "platform/serial/net/Rfc2217Device.h"

namespace {

using TDevice = TRfc2217Device;

constexpr const char* kSettingRefused = "the server refused the line settings";
constexpr const char* kSettingUnanswered = "the server did not answer the line settings";

// Step and errno together pick the text, so ETIMEDOUT reads differently for the negotiation and
// for a line setting. The steps are the device's own constants, so an entry follows a change to a
// step's wording.
constexpr std::array kOwnFailures = {
    TFailureText{TDevice::kNegotiationStep, EPROTO,
                 "the server refused the RFC 2217 options (is it a raw TCP port?)"},
    TFailureText{TDevice::kNegotiationStep, ETIMEDOUT,
                 "the server stopped answering during the RFC 2217 negotiation"},
    TFailureText{TDevice::kNegotiationStep, ECONNRESET,
                 "the server closed the connection (is its serial device there?)"},
    TFailureText{TDevice::kSetBaudRateStep, EINVAL, kSettingRefused},
    TFailureText{TDevice::kSetBaudRateStep, ETIMEDOUT, kSettingUnanswered},
    TFailureText{TDevice::kSetDataSizeStep, EINVAL, kSettingRefused},
    TFailureText{TDevice::kSetDataSizeStep, ETIMEDOUT, kSettingUnanswered},
    TFailureText{TDevice::kSetParityStep, EINVAL, kSettingRefused},
    TFailureText{TDevice::kSetParityStep, ETIMEDOUT, kSettingUnanswered},
    TFailureText{TDevice::kSetStopSizeStep, EINVAL, kSettingRefused},
    TFailureText{TDevice::kSetStopSizeStep, ETIMEDOUT, kSettingUnanswered},
    TFailureText{TDevice::kSetControlStep, EINVAL, kSettingRefused},
    TFailureText{TDevice::kSetControlStep, ETIMEDOUT, kSettingUnanswered},
    TFailureText{TTelnetTransport::kSendQueueStep, ENOBUFS, "the server does not read what it asks for"},
};

constexpr auto kFailures = JoinFailures(kNetPortFailures, kOwnFailures);

std::unique_ptr<TComDevice> Create() { return std::make_unique<TRfc2217Device>(); }

std::string MappingNote(std::string_view path)
{
    return NetPortNote(path, kRfc2217Scheme, "serial port of the RFC 2217 server at ");
}

}

constinit const TDeviceKind kRfc2217Kind = {
    .Name = "rfc2217",
    .Prefix = kRfc2217Scheme,
    .Create = Create,
    .MappingNote = MappingNote,
    .ListedAs = nullptr,
    .Failures = kFailures,
    .PathReason = NetPathReason,
    .RateMaker = "the server",
};
