#include "platform/serial/tty/PtyKind.h"

#include "platform/serial/tty/PtyDevice.h"

namespace {

constexpr std::array kFailures = {
    TFailureText{TPtyDevice::kPathStep, EINVAL, "the pseudo-terminal the program makes is named pty alone"},
};

std::unique_ptr<TComDevice> Create() { return std::make_unique<TPtyDevice>(); }

// Only the path itself is that pseudo-terminal; a longer one ("pty0") fails
// to open and gets no note.
std::string MappingNote(std::string_view path)
{
    if (path != TPtyDevice::kPath)
        return {};
    return "a pseudo-terminal the program makes at connect";
}

}

constinit const TDeviceKind kPtyKind = {
    .Name = "pty",
    .Prefix = TPtyDevice::kPath,
    .Create = Create,
    .MappingNote = MappingNote,
    .ListedAs = TPtyDevice::kPath,
    .Failures = kFailures,
};
