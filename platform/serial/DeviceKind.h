#pragma once
// TDeviceKind: all the program knows of one kind of port, in one place: the
// prefix its paths start with, the factory of its device, the port dialog's
// note for a mapping to it, and the sentences of the failures its device
// names by a step of its own. Each kind declares one beside its device
// (TcpKind.h beside TcpDevice.h, ...); DeviceKinds.h lists them all.
//
// A failing step is a named constant of the device that fails with it
// (TNullModemDevice::kLinkStep, ...), used where the failure is raised and in
// the kind's table of sentences. A failure whose step is a system call, or
// whose errno says all there is (a lock held: "in use by process..."), has no
// row: the sentence of its errno is its own.
//
// Threads: constant data and pure functions, any thread.
#include "platform/serial/ComDevice.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The sentence of one failure: the step the device names, its errno, and
// the reason as a user reads it ("host name not known").
struct TFailureText {
    const char* Step;
    int Error;
    const char* Reason;
};

struct TDeviceKind {
    // A short name for tests and diagnostics: "termios", "pty", "tcp"...
    const char* Name;
    // What starts a path of this kind ("tcp://", "null-modem:"); "" for the
    // kind that takes every path no other kind claims.
    const char* Prefix;
    std::unique_ptr<TComDevice> (*Create)();
    // The port dialog's note for a mapping to path, a path of this kind
    // ("raw TCP stream to ::1, port 4001"). Null for device paths, which the
    // dialog describes from the system's devices it found.
    std::string (*MappingNote)(std::string_view path);
    // The path the port dialog offers in its lists beside the devices found
    // ("pty"); null when paths of this kind are typed or found.
    const char* ListedAs;
    // The failures this kind words itself.
    std::span<const TFailureText> Failures;
    // The reason for a failure of path whose sentence names a part of the
    // path ("no network interface named eth7"); empty when the row of
    // Failures says it all. Null for kinds that have none.
    std::string (*PathReason)(std::string_view path, const TSysResult& failure) = nullptr;
    // Who runs the line's rate, as a notice of a rate the device did not
    // make names it ("the adapter runs 3000000 Bd").
    const char* RateMaker = "the adapter";

    bool Matches(std::string_view path) const { return path.starts_with(Prefix); }
    // This kind's row for failure; null when it has none.
    const TFailureText* FailureText(const TSysResult& failure) const;
};

// The row of table for failure (its step and errno); null when none.
const TFailureText* FindFailureText(std::span<const TFailureText> table, const TSysResult& failure);

// Two tables as one, for a kind whose failures are those of another part
// (the network address and connection) and its own.
template <std::size_t A, std::size_t B>
constexpr std::array<TFailureText, A + B> JoinFailures(const std::array<TFailureText, A>& first,
                                                        const std::array<TFailureText, B>& second)
{
    std::array<TFailureText, A + B> joined{};
    for (std::size_t i = 0; i < A; ++i)
        joined[i] = first[i];
    for (std::size_t i = 0; i < B; ++i)
        joined[A + i] = second[i];
    return joined;
}
