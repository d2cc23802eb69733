#include "platform/serial/net/TcpKind.h"

#include "platform/serial/net/NetPortTexts.h"
#include "platform/serial/net/TcpDevice.h"

namespace {

std::unique_ptr<TComDevice> Create() { return std::make_unique<TTcpDevice>(); }

std::string MappingNote(std::string_view path) { return NetPortNote(path, kTcpScheme, "raw TCP stream to "); }

}

constinit const TDeviceKind kTcpKind = {
    .Name = "tcp",
    .Prefix = kTcpScheme,
    .Create = Create,
    .MappingNote = MappingNote,
    .ListedAs = nullptr,
    .Failures = kNetPortFailures,
    .PathReason = NetPathReason,
};
