/*
 * Describes the null-modem kind of port: its path prefix, the factory for its device, a note
 * naming the linked port, and texts telling apart the two errors of its one failing step.
 */
#include "platform/serial/virtual/NullModemKind.h"

#include "platform/serial/virtual/NullModemDevice.h"

namespace {

constexpr std::array kFailures = {
    TFailureText{TNullModemDevice::kLinkStep, EBUSY, "this null-modem end is already open in the program"},
    TFailureText{TNullModemDevice::kLinkStep, EINVAL, "name the port at the other end, as in null-modem:COM8"},
};

std::unique_ptr<TComDevice> Create() { return std::make_unique<TNullModemDevice>(); }

std::string MappingNote(std::string_view path)
{
    // "null-modem:COM8" gives "linked inside the program to COM8". The path must be at least as
    // long as the prefix, or substr throws.
    return "linked inside the program to " + std::string(path.substr(sizeof TNullModemDevice::kPrefix - 1));
}

}

constinit const TDeviceKind kNullModemKind = {
    .Name = "null-modem",
    .Prefix = TNullModemDevice::kPrefix,
    .Create = Create,
    .MappingNote = MappingNote,
    .ListedAs = nullptr,
    .Failures = kFailures,
};
