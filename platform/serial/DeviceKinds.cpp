/*
 * Keeps the table of port kinds and answers from it which kind a path belongs to, how a failure is
 * worded and which devices the router can create. Table order matters: the first match wins, and
 * the last entry serves as the fallback.
 */
#include "platform/serial/DeviceKinds.h"

#include "platform/serial/DeviceRouter.h"
#include "platform/serial/net/Rfc2217Kind.h"
#include "platform/serial/net/TcpKind.h"
#include "platform/serial/tty/PtyKind.h"
#include "platform/serial/tty/TermiosKind.h"
#include "platform/serial/virtual/NullModemKind.h"

#include <vector>

namespace {

// One line per kind; the kind without a prefix last.
constexpr const TDeviceKind* kKinds[] = {
    &kNullModemKind,
    &kPtyKind,
    &kTcpKind,
    &kRfc2217Kind,
    &kTermiosKind,
};

}

std::span<const TDeviceKind* const> DeviceKinds() { return kKinds; }

const TDeviceKind& DeviceKindOf(std::string_view path)
{
    for (const TDeviceKind* kind : kKinds) {
        if (kind->Matches(path))
            return *kind;
    }
    return *kKinds[std::size(kKinds) - 1];
}

const char* DeviceFailureReason(const TSysResult& failure)
{
    // No path is known here, so if two kinds had a row for the same step and errno, the earlier
    // kind's reason would be returned.
    for (const TDeviceKind* kind : kKinds) {
        if (const TFailureText* text = kind->FailureText(failure))
            return text->Reason;
    }
    return nullptr;
}

std::unique_ptr<TComDevice> MakeSystemDevice()
{
    const std::span<const TDeviceKind* const> kinds = DeviceKinds();
    std::vector<TDeviceRouter::TKind> prefixed;
    // The last kind is passed separately as the router's default, so five kinds give four prefixed
    // entries.
    for (const TDeviceKind* kind : kinds.first(kinds.size() - 1))
        prefixed.push_back({kind->Prefix, kind->Create});
    return std::make_unique<TDeviceRouter>(std::move(prefixed), kinds.back()->Create);
}
