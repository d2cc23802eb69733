#pragma once
// The kind of port "tcp://host:port": a raw TCP byte stream (TTcpDevice).
//
// Threads: constant data, any thread.
#include "platform/serial/DeviceKind.h"

extern const TDeviceKind kTcpKind;
