/*
 * Describes terminal devices as a kind of port: a factory that makes a TTermiosDevice with its
 * default lock folder and console list, and user texts for its two own failing steps.
 */
#include "platform/serial/tty/TermiosKind.h"

#include "platform/serial/tty/TermiosDevice.h"

namespace {

constexpr std::array kFailures = {
    TFailureText{TTermiosDevice::kConsoleStep, EBUSY, "this is the system console and is never opened"},
    TFailureText{TTermiosDevice::kReadBackStep, EINVAL, "the device refused the line settings"},
};

std::unique_ptr<TComDevice> Create() { return std::make_unique<TTermiosDevice>(); }

}

constinit const TDeviceKind kTermiosKind = {
    .Name = "termios",
    .Prefix = "",
    .Create = Create,
    .MappingNote = nullptr,
    .ListedAs = nullptr,
    .Failures = kFailures,
};
