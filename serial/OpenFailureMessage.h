#pragma once
// The one line the channel port module writes to stderr when a port does not
// open: the port, its device, the failing step and the system's reason, with
// a hint where the reason has a usual cause.
//
// Threads: pure function, any thread.
#include "platform/serial/ComDevice.h"

#include <string>

std::string OpenFailureMessage(const std::string& portName, const std::string& devicePath,
                               const TSysResult& failure, const TDeviceHolder& holder);
