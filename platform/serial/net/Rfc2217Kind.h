#pragma once
// The kind of port "rfc2217://host:port": a serial port behind a network
// server that speaks RFC 2217 (TRfc2217Device).
//
// Threads: constant data, any thread.
#include "platform/serial/DeviceKind.h"

extern const TDeviceKind kRfc2217Kind;
