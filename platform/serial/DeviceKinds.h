#pragma once
// The kinds of port the program knows, in one list (DeviceKinds.cpp), and
// what is asked of them: the device a serial port component uses unless it
// is given one (a router over every kind), the kind of a path, and the
// sentence a kind gives a failure. Adding a kind is adding its files beside
// its device and one line to the list.
//
// Threads: UI thread for MakeSystemDevice; the rest is constant data and
// pure functions, any thread.
#include "platform/serial/ComDevice.h"
#include "platform/serial/DeviceKind.h"

#include <memory>
#include <span>
#include <string_view>

// Every kind, in the order a path is matched: the first whose prefix starts
// the path is its kind. The last, the termios kind, has no prefix and takes
// every other path.
std::span<const TDeviceKind* const> DeviceKinds();

const TDeviceKind& DeviceKindOf(std::string_view path);

// The reason for failure as the kind whose device names that step and errno
// words it; null when no kind does, and the errno's own sentence applies.
const char* DeviceFailureReason(const TSysResult& failure);

// A router (TDeviceRouter) over DeviceKinds().
std::unique_ptr<TComDevice> MakeSystemDevice();
