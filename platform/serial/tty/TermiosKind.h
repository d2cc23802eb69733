#pragma once
// The kind of port that is a terminal device on termios (TTermiosDevice): a
// serial port, a USB adapter, a stable name under /dev/serial/by-id. It takes
// every path no other kind claims, so it is the last in DeviceKinds.h. The
// port dialog describes these paths from the devices it found, so the kind
// has no note of its own.
//
// Threads: constant data, any thread.
#include "platform/serial/DeviceKind.h"

extern const TDeviceKind kTermiosKind;
