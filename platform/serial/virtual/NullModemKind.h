#pragma once
// The kind of port "null-modem:COMn": one end of a null-modem cable inside
// the program (TNullModemDevice), linked to the end mapped to COMn.
//
// Threads: constant data, any thread.
#include "platform/serial/DeviceKind.h"

extern const TDeviceKind kNullModemKind;
