#pragma once
// The kind of port "pty": a pseudo-terminal pair the program makes when the
// port opens (TPtyDevice). The port dialog offers it in its lists.
//
// Threads: constant data, any thread.
#include "platform/serial/DeviceKind.h"

extern const TDeviceKind kPtyKind;
